// Lines of standard input, read in large chunks, with no limit on their length but memory.
#include "core/line_input.h"
#include "core/line_input_seam.h"

#include "core/failure.h"
#include "core/interrupts.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace tumbril::core {

namespace {

constexpr size_t read_chunk = 64 * 1024;

// Waits for input or an interrupt, so that an interrupt at a prompt is seen at once.
void wait_readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {interrupt_wake_fd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    (void)n;  // errors show up in the read that follows
    check_interrupt();
}

// Reads more bytes into the buffer; false at the end of input or on an error.
bool fill(LineReader& in) {
    if (in.at_end || in.fd < 0) {
        in.at_end = true;
        return false;
    }
    if (in.start > 0) {
        in.buffer.erase(0, in.start);
        in.start = 0;
    }
    for (;;) {
        wait_readable(in.fd);
        size_t old_size = in.buffer.size();
        // A line longer than the memory we may have ends with 41, before the system steps in.
        const size_t growth = 2 * in.buffer.capacity() + read_chunk;
        if (in.budget != nullptr && old_size + read_chunk > in.buffer.capacity() &&
            !memory_within_reach(*in.budget, growth))
            fail(Failure::out_of_memory);
        in.buffer.resize(old_size + read_chunk);
        ssize_t n = read(in.fd, in.buffer.data() + old_size, read_chunk);
        in.buffer.resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
        if (n > 0) return true;
        if (n == 0) {
            in.at_end = true;
            return false;
        }
        if (errno == EINTR || errno == EAGAIN) continue;
        in.error = errno;
        in.at_end = true;
        return false;
    }
}

}  // namespace

LineReader line_reader_over(std::string_view bytes) {
    LineReader in;
    in.buffer.assign(bytes);
    in.at_end = true;
    return in;
}

bool read_line(LineReader& in, std::string& line) {
    size_t searched = in.start;
    for (;;) {
        size_t newline = in.buffer.find('\n', searched);
        if (newline != std::string::npos) {
            line.assign(in.buffer, in.start, newline - in.start);
            in.start = newline + 1;
            break;
        }
        searched = in.buffer.size();
        size_t kept = in.start;
        if (!fill(in)) {
            if (in.error != 0 || in.start == in.buffer.size()) return false;
            // The last line of input has no line feed: it is still a line.
            line.assign(in.buffer, in.start, std::string::npos);
            in.start = in.buffer.size();
            break;
        }
        searched -= kept - in.start;  // fill moved the unread bytes to the front
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace tumbril::core
