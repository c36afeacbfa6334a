// Lines of standard input, and the two ways the dialogue reads them.
#include "driver/driver.h"
#include "report/report.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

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
        if (old_size + read_chunk > in.buffer.capacity() && !memory_within_reach(growth)) fail(41);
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

[[noreturn]] void fail_on_console_input(int number) { fail_on_unit(number, -4, "CONIN$"); }

}  // namespace

LineReader& console_input() {
    static LineReader input = [] {
        LineReader reader;
        reader.fd = 0;
        return reader;
    }();
    return input;
}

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

AnswerOutcome read_answer(LineReader& in, size_t& lines_consumed) {
    std::string line;
    for (;;) {
        if (!read_line(in, line)) return {AnswerOutcome::failure, in.error != 0 ? 39 : 24};
        ++lines_consumed;
        AnswerOutcome outcome = parse_answer_line(line);
        if (outcome.kind != AnswerOutcome::blank) return outcome;
    }
}

bool read_integer_answer(int32_t& variable) {
    // The prompt must be on the console before we wait.
    destination_flush(console_output());
    size_t lines = 0;
    AnswerOutcome outcome = read_answer(console_input(), lines);
    if (outcome.kind == AnswerOutcome::failure) fail_on_console_input(outcome.number);
    if (outcome.kind != AnswerOutcome::value) return false;
    variable = outcome.number;
    return true;
}

std::string read_answer_line() {
    destination_flush(console_output());
    std::string line;
    LineReader& in = console_input();
    if (!read_line(in, line)) fail_on_console_input(in.error != 0 ? 39 : 24);
    return line;
}
