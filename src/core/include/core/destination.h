// Buffered destinations over plain file descriptors: the console's standard output and the
// results files. Lines are appended whole; the buffer goes out when it fills, before a prompt
// waits, before a failure report, at an interrupt and at the end.
#ifndef TUMBRIL_CORE_DESTINATION_H
#define TUMBRIL_CORE_DESTINATION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tumbril::core {

// The moment, on the monotonic clock, after which the failure path waits for no reader: every
// destination's flush and the report share it, so that the whole path ends in time.
struct QuietDeadline {
    int64_t ns;
};
// The failure path's deadline: 50 ms from now.
QuietDeadline quiet_deadline_from_now();

// One destination. Each is handed to the failure path when it is made and taken back when it
// is closed; the failure path holds its address, so it is neither copied nor moved.
class Destination {
public:
    // The console's standard output, unit -1, "CONOUT$"; interactive when it is a terminal.
    static Destination console();
    // A results file just created on `fd`: a failed write leaves only its complete lines.
    static Destination results_file(int fd, int unit, std::string name);

    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    Destination(Destination&&) = delete;
    Destination& operator=(Destination&&) = delete;
    // Takes it back from the failure path if it was not closed; writes nothing.
    ~Destination();

    // Appends bytes; writes the buffer out when it would overflow. Failure 38 on a failed write.
    void append(const char* bytes, size_t count);
    // Hands the bytes to the system straight from the caller's memory, after what is buffered:
    // for large blocks of whole lines, which need no copy. Failure 38 as for append; at an
    // interrupt the failure path sends the rest as it would a buffer's.
    void write_direct(const char* bytes, size_t count);
    // Room for `count` more bytes at the end of the buffer (flushing first if needed), or
    // nullptr when the buffer cannot hold that many; the caller fills it and calls commit.
    char* reserve(size_t count);
    void commit(size_t count);
    // Writes everything buffered. Failure 38 on a failed write.
    void flush();
    // Flushes, takes it back from the failure path and closes its descriptor (a standard
    // stream is only flushed). Failure 38 when the system reports a lost write at the close.
    void close();

    // A terminal: progress is shown as it happens.
    bool interactive() const { return interactive_; }
    // The descriptor, and the bytes handed to it so far (the tests read them back).
    int descriptor() const { return fd_; }
    uint64_t written() const { return written_; }
    // Bytes waiting in the buffer.
    size_t buffered() const { return used_ - sent_; }

    // For the failure path. Best effort: writes what it can by the deadline, reports nothing,
    // and keeps only whole lines in a file.
    void flush_quietly(QuietDeadline deadline);
    // For the failure path: the descriptor of a file closed, so every line written reaches the
    // system; nothing else is pending.
    void close_quietly();

private:
    friend struct DestinationSeam;  // the tests' destinations (destination_seam.h)
    Destination(int fd, int unit, std::string name, bool whole_lines, bool interactive);
    void ensure_buffer();
    void mark_written(const char* bytes, size_t count);
    void mark_sent(size_t count);
    void drop_incomplete_line();
    [[noreturn]] void fail_write();
    void keep_for_the_failure_path(const char* bytes, size_t count);
    void write_through(const char* bytes, size_t count);

    int fd_ = -1;
    int unit_ = 0;              // number shown in failure reports
    std::string name_;          // file name shown in failure reports
    bool whole_lines_ = false;  // a file: a failed write leaves only its complete lines
    bool interactive_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    size_t capacity_ = 0;
    size_t sent_ = 0;        // bytes at the front of the buffer already written
    uint64_t written_ = 0;   // bytes handed to fd so far
    uint64_t complete_ = 0;  // of those, up to the end of the last complete line
};

// Writes to fd what it can by the deadline, and after it only what goes out without waiting,
// in pieces that end at a line end where they can; returns the bytes written. For the failure
// path, which must end even when a reader has stopped reading.
size_t write_quietly(int fd, const char* bytes, size_t count, QuietDeadline deadline);

}  // namespace tumbril::core

#endif
