// Buffered destinations over plain file descriptors.
//
// Output is collected in a 1 MiB buffer and handed to the system in large writes; a write that
// blocks (a full pipe) can be cut short by a console interrupt, which is then reported. The
// buffer keeps track of what has gone out, so that the failure path sends only the rest, and a
// results file whose write fails is cut back to its last complete line.
#include "core/destination.h"

#include "core/failure.h"
#include "core/interrupts.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tumbril::core {

namespace {

constexpr size_t buffer_capacity = size_t{1} << 20;

void ensure_buffer(Destination& out) {
    if (out.buffer == nullptr) {
        out.buffer = std::make_unique_for_overwrite<char[]>(buffer_capacity);
        out.capacity = buffer_capacity;
    }
}

// Waits until fd can take bytes or an interrupt arrives; returns false if poll itself failed.
bool wait_writable(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {interrupt_wake_fd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    return n >= 0 || errno == EINTR;
}

// Records that `count` more bytes went out, these ones.
void mark_written(Destination& out, const char* bytes, size_t count) {
    const void* last_newline = memrchr(bytes, '\n', count);
    if (last_newline != nullptr)
        out.complete = out.written + 1 +
                       static_cast<uint64_t>(static_cast<const char*>(last_newline) - bytes);
    out.written += count;
}

// Records that the next `count` unsent bytes of the buffer went out.
void mark_sent(Destination& out, size_t count) {
    mark_written(out, out.buffer.get() + out.sent, count);
    out.sent += count;
    if (out.sent == out.used) out.sent = out.used = 0;
}

// A results file keeps only whole lines: a line cut short by a failure is taken back.
void drop_incomplete_line(Destination& out) {
    struct stat info;
    if (out.whole_lines && out.complete < out.written && fstat(out.fd, &info) == 0 &&
        S_ISREG(info.st_mode) && ftruncate(out.fd, static_cast<off_t>(out.complete)) == 0)
        out.written = out.complete;
    out.sent = out.used = 0;  // what could not be written is gone; do not try it again
}

[[noreturn]] void fail_write(Destination& out) {
    drop_incomplete_line(out);
    fail_on_unit(Failure::write_error, out.unit, out.name);
}

// Keeps what an interrupt stopped from going out straight from the caller's memory in the
// buffer, as if it had been appended, so that the failure path sends it once, from where the
// system stopped taking it (up to a buffer of it, ending with a whole line).
void keep_for_the_failure_path(Destination& out, const char* bytes, size_t count) {
    ensure_buffer(out);
    size_t rest = count;
    if (rest > out.capacity) {
        const void* newline = memrchr(bytes, '\n', out.capacity);
        rest = newline == nullptr ? out.capacity
                                  : static_cast<size_t>(static_cast<const char*>(newline) - bytes) + 1;
    }
    std::memcpy(out.buffer.get(), bytes, rest);
    out.sent = 0;
    out.used = rest;
}

// The one loop that hands bytes to the system, from the buffer's unsent part or straight from
// the caller's memory: waits when a pipe is full, fails with 38, and looks at the interrupt
// flag between writes (what has not gone out is then left to the failure path).
void write_through(Destination& out, const char* bytes, size_t count) {
    const bool from_buffer = out.buffer != nullptr && bytes == out.buffer.get() + out.sent;
    while (count > 0) {
        if (interrupt_pending()) {
            if (!from_buffer) keep_for_the_failure_path(out, bytes, count);
            handle_interrupt();
        }
        const ssize_t n = write(out.fd, bytes, count);
        if (n > 0) {
            mark_written(out, bytes, static_cast<size_t>(n));
            if (from_buffer) out.sent += static_cast<size_t>(n);
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_writable(out.fd, -1)) fail_write(out);
        } else if (!(n < 0 && errno == EINTR)) {
            fail_write(out);
        }
    }
    if (from_buffer) out.sent = out.used = 0;
}

void send_all(Destination& out) {
    if (out.used > out.sent) write_through(out, out.buffer.get() + out.sent, out.used - out.sent);
}

// A pipe that polls writable has room for one page at least: no more, or the write may block.
// The piece ends with a line where it can, so that output cut off by the deadline ends with a
// whole line.
size_t next_quiet_piece(const char* bytes, size_t count) {
    constexpr size_t page = 4096;
    if (count <= page) return count;
    const void* last_newline = memrchr(bytes, '\n', page);
    if (last_newline == nullptr) return page;
    return static_cast<size_t>(static_cast<const char*>(last_newline) - bytes) + 1;
}

long elapsed_ms(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace

void destination_flush(Destination& out) {
    if (out.used > out.sent) send_all(out);
}

void destination_append(Destination& out, const char* bytes, size_t count) {
    ensure_buffer(out);
    // The buffer ends with a whole line whenever it goes out, as long as lines fit in it.
    if (count > out.capacity - out.used) send_all(out);
    while (count > out.capacity - out.used) {
        // More than the whole buffer holds: fill it, send it, go on with the rest.
        size_t part = out.capacity - out.used;
        std::memcpy(out.buffer.get() + out.used, bytes, part);
        out.used += part;
        bytes += part;
        count -= part;
        send_all(out);
    }
    std::memcpy(out.buffer.get() + out.used, bytes, count);
    out.used += count;
}

void destination_write_direct(Destination& out, const char* bytes, size_t count) {
    destination_flush(out);
    write_through(out, bytes, count);
}

char* destination_reserve(Destination& out, size_t count) {
    ensure_buffer(out);
    if (count > out.capacity - out.used) destination_flush(out);
    return count <= out.capacity - out.used ? out.buffer.get() + out.used : nullptr;
}

void destination_commit(Destination& out, size_t count) { out.used += count; }

size_t write_quietly(int fd, const char* bytes, size_t count) {
    // A reader that has stopped reading must not keep us from ending: give it 50 ms.
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    size_t done = 0;
    while (done < count) {
        long left = 50 - elapsed_ms(start);
        if (left <= 0) break;
        pollfd fds[1] = {{fd, POLLOUT, 0}};
        int ready = poll(fds, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
        ssize_t n = write(fd, bytes + done, next_quiet_piece(bytes + done, count - done));
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (!(n < 0 && (errno == EINTR || errno == EAGAIN))) {
            break;
        }
    }
    return done;
}

void destination_flush_quietly(Destination& out) {
    if (out.fd < 0 || out.used == out.sent) return;
    const size_t sent = write_quietly(out.fd, out.buffer.get() + out.sent, out.used - out.sent);
    if (sent > 0) mark_sent(out, sent);
    drop_incomplete_line(out);
}

}  // namespace tumbril::core
