// Buffered destinations over plain file descriptors.
//
// Output is collected in a 1 MiB buffer and handed to the system in large writes; a write that
// blocks (a full pipe) can be cut short by a console interrupt, which is then reported.
#include "driver/driver.h"
#include "report/report.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr size_t buffer_capacity = size_t{1} << 20;

void ensure_buffer(Destination& out) {
    if (out.buffer == nullptr) {
        out.buffer = new char[buffer_capacity];
        out.capacity = buffer_capacity;
    }
}

// Waits until fd can take bytes or an interrupt arrives; returns false if poll itself failed.
bool wait_writable(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {interrupt_wake_fd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    return n >= 0 || errno == EINTR;
}

// Keeps only the bytes not yet written in the buffer, so that the interrupt's report flushes
// them and not again what went out already.
void keep_unwritten(Destination& out, const char* bytes, size_t count) {
    std::memmove(out.buffer, bytes, count);
    out.used = count;
}

// Writes all bytes, or returns false on a write error. Checks for interrupts between writes;
// `owner` is the destination whose buffer holds the bytes, if any.
bool write_all(int fd, const char* bytes, size_t count, Destination* owner = nullptr) {
    while (count > 0) {
        if (pending_interrupt != 0) {
            if (owner != nullptr) keep_unwritten(*owner, bytes, count);
            handle_interrupt();
        }
        ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_writable(fd, -1)) return false;
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

[[noreturn]] void fail_write(Destination& out) {
    out.used = 0;  // what could not be written is gone; do not try it again on the way out
    fail_on_unit(38, out.unit, out.name);
}

long elapsed_ms(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

Destination& console_output() {
    static Destination console{1, -1, "CONOUT$"};
    return console;
}

bool console_is_terminal() {
    static const bool terminal = isatty(1) == 1;
    return terminal;
}

void destination_flush(Destination& out) {
    if (out.used == 0) return;
    if (!write_all(out.fd, out.buffer, out.used, &out)) fail_write(out);
    out.used = 0;
}

void destination_append(Destination& out, const char* bytes, size_t count) {
    ensure_buffer(out);
    if (count > out.capacity - out.used) {
        destination_flush(out);
        if (count > out.capacity) {
            if (!write_all(out.fd, bytes, count)) fail_write(out);
            return;
        }
    }
    std::memcpy(out.buffer + out.used, bytes, count);
    out.used += count;
}

char* destination_reserve(Destination& out, size_t count) {
    ensure_buffer(out);
    if (count > out.capacity - out.used) destination_flush(out);
    return count <= out.capacity - out.used ? out.buffer + out.used : nullptr;
}

void destination_commit(Destination& out, size_t count) { out.used += count; }

void destination_flush_quietly(Destination& out) {
    if (out.fd < 0 || out.used == 0) return;
    // A reader that has stopped reading must not keep us from ending: give it 50 ms.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const char* bytes = out.buffer;
    size_t count = out.used;
    out.used = 0;
    while (count > 0) {
        long left = 50 - elapsed_ms(start);
        if (left <= 0) return;
        pollfd fds[1] = {{out.fd, POLLOUT, 0}};
        int ready = poll(fds, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
        // A pipe that polls writable has room for one page at least: no more, or it may block.
        ssize_t n = write(out.fd, bytes, count < 4096 ? count : 4096);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
            return;
        }
    }
}
