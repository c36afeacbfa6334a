// Buffered destinations over plain file descriptors.
//
// Output is collected in a 1 MiB buffer and handed to the system in large writes; a write that
// blocks (a full pipe) can be cut short by a console interrupt, which is then reported. The
// buffer keeps track of what has gone out, so that the failure path sends only the rest, and a
// results file whose write fails is cut back to its last complete line.
#include "core/destination.h"

#include "core/failure.h"
#include "core/interrupts.h"
#include "core/open_destinations.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tumbril::core {

namespace {

constexpr size_t buffer_capacity = size_t{1} << 20;

// Waits until fd can take bytes or an interrupt arrives; returns false if poll itself failed.
bool wait_writable(int fd, int timeout_ms) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {interrupt_wake_fd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout_ms);
    return n >= 0 || errno == EINTR;
}

// The first `count` bytes, or when they are more than `limit`, the first `limit` cut back to
// the end of their last line where they hold one.
size_t whole_lines_within(const char* bytes, size_t count, size_t limit) {
    if (count <= limit) return count;
    const void* last_newline = memrchr(bytes, '\n', limit);
    if (last_newline == nullptr) return limit;
    return static_cast<size_t>(static_cast<const char*>(last_newline) - bytes) + 1;
}

// A pipe that polls writable has room for one page at least: no more, or the write may block.
// The piece ends with a line where it can, so that output cut off by the deadline ends with a
// whole line.
size_t next_quiet_piece(const char* bytes, size_t count) {
    constexpr size_t page = 4096;
    return whole_lines_within(bytes, count, page);
}

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Whole milliseconds left before the deadline, rounded up; 0 once it has passed.
int ms_left(QuietDeadline deadline) {
    const int64_t left = deadline.ns - monotonic_ns();
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

bool is_standard_stream(int fd) { return fd >= 0 && fd <= 2; }

}  // namespace

// ---- Making and closing ---------------------------------------------------------------------

Destination::Destination(int fd, int unit, std::string name, bool whole_lines, bool interactive)
    : fd_(fd),
      unit_(unit),
      name_(std::move(name)),
      whole_lines_(whole_lines),
      interactive_(interactive) {
    register_open_destination(*this);
}

Destination Destination::console() { return Destination(1, -1, "CONOUT$", false, isatty(1) == 1); }

Destination Destination::results_file(int fd, int unit, std::string name) {
    return Destination(fd, unit, std::move(name), true, false);
}

Destination::~Destination() { unregister_open_destination(*this); }

void Destination::close() {
    flush();
    unregister_open_destination(*this);
    const int fd = fd_;
    if (is_standard_stream(fd)) return;
    fd_ = -1;
    // Some file systems report a lost write only when the file is closed.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
        fail_on_unit(Failure::write_error, unit_, name_);
}

// ---- What has gone out ----------------------------------------------------------------------

void Destination::ensure_buffer() {
    if (buffer_ == nullptr) {
        buffer_ = std::make_unique_for_overwrite<char[]>(buffer_capacity);
        capacity_ = buffer_capacity;
    }
}

// Records that `count` more bytes went out, these ones.
void Destination::mark_written(const char* bytes, size_t count) {
    const void* last_newline = memrchr(bytes, '\n', count);
    if (last_newline != nullptr)
        complete_ =
            written_ + 1 + static_cast<uint64_t>(static_cast<const char*>(last_newline) - bytes);
    written_ += count;
}

// Records that the next `count` unsent bytes of the buffer went out.
void Destination::mark_sent(size_t count) {
    mark_written(buffer_.get() + sent_, count);
    sent_ += count;
    if (sent_ == used_) sent_ = used_ = 0;
}

// A results file keeps only whole lines: a line cut short by a failure is taken back.
void Destination::drop_incomplete_line() {
    struct stat info;
    if (whole_lines_ && complete_ < written_ && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
        ftruncate(fd_, static_cast<off_t>(complete_)) == 0)
        written_ = complete_;
    sent_ = used_ = 0;  // what could not be written is gone; do not try it again
}

void Destination::fail_write() {
    drop_incomplete_line();
    fail_on_unit(Failure::write_error, unit_, name_);
}

// Keeps what an interrupt stopped from going out straight from the caller's memory in the
// buffer, as if it had been appended, so that the failure path sends it once, from where the
// system stopped taking it (up to a buffer of it, ending with a whole line).
void Destination::keep_for_the_failure_path(const char* bytes, size_t count) {
    ensure_buffer();
    const size_t rest = whole_lines_within(bytes, count, capacity_);
    std::memcpy(buffer_.get(), bytes, rest);
    sent_ = 0;
    used_ = rest;
}

// The one loop that hands bytes to the system, from the buffer's unsent part or straight from
// the caller's memory: waits when a pipe is full, fails with 38, and looks at the interrupt
// flag between writes (what has not gone out is then left to the failure path).
void Destination::write_through(const char* bytes, size_t count) {
    const bool from_buffer = buffer_ != nullptr && bytes == buffer_.get() + sent_;
    while (count > 0) {
        if (interrupt_pending()) {
            if (!from_buffer) keep_for_the_failure_path(bytes, count);
            handle_interrupt();
        }
        const ssize_t n = write(fd_, bytes, count);
        if (n > 0) {
            mark_written(bytes, static_cast<size_t>(n));
            if (from_buffer) sent_ += static_cast<size_t>(n);
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            if (!wait_writable(fd_, -1)) fail_write();
        } else if (!(n < 0 && errno == EINTR)) {
            fail_write();
        }
    }
    if (from_buffer) sent_ = used_ = 0;
}

// ---- Writing --------------------------------------------------------------------------------

void Destination::flush() {
    if (used_ > sent_) write_through(buffer_.get() + sent_, used_ - sent_);
}

void Destination::append(const char* bytes, size_t count) {
    ensure_buffer();
    // The buffer ends with a whole line whenever it goes out, as long as lines fit in it.
    if (count > capacity_ - used_) flush();
    while (count > capacity_ - used_) {
        // More than the whole buffer holds: fill it, send it, go on with the rest.
        size_t part = capacity_ - used_;
        std::memcpy(buffer_.get() + used_, bytes, part);
        used_ += part;
        bytes += part;
        count -= part;
        flush();
    }
    std::memcpy(buffer_.get() + used_, bytes, count);
    used_ += count;
}

void Destination::write_direct(const char* bytes, size_t count) {
    flush();
    write_through(bytes, count);
}

char* Destination::reserve(size_t count) {
    ensure_buffer();
    if (count > capacity_ - used_) flush();
    return count <= capacity_ - used_ ? buffer_.get() + used_ : nullptr;
}

void Destination::commit(size_t count) { used_ += count; }

// ---- The failure path -----------------------------------------------------------------------

QuietDeadline quiet_deadline_from_now() { return {monotonic_ns() + 50 * 1000000}; }

size_t write_quietly(int fd, const char* bytes, size_t count, QuietDeadline deadline) {
    // A reader that has stopped reading must not keep us from ending; once the deadline has
    // passed, a file or a reader with room still takes its bytes, since polling then waits
    // no time.
    size_t done = 0;
    while (done < count) {
        pollfd fds[1] = {{fd, POLLOUT, 0}};
        int ready = poll(fds, 1, ms_left(deadline));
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

void Destination::flush_quietly(QuietDeadline deadline) {
    if (fd_ < 0 || used_ == sent_) return;
    const size_t sent = write_quietly(fd_, buffer_.get() + sent_, used_ - sent_, deadline);
    if (sent > 0) mark_sent(sent);
    drop_incomplete_line();
}

void Destination::close_quietly() {
    // Closing the descriptor hands every written line to the system; nothing else is pending.
    if (fd_ > 2) ::close(fd_);
}

}  // namespace tumbril::core
