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

struct Destination {
    int fd = -1;
    int unit = 0;              // number shown in failure reports
    std::string name;          // file name shown in failure reports
    bool whole_lines = false;  // a file: a failed write leaves only its complete lines
    bool interactive = false;  // a terminal: progress is shown as it happens
    std::unique_ptr<char[]> buffer;
    size_t used = 0;
    size_t capacity = 0;
    size_t sent = 0;          // bytes at the front of the buffer already written
    uint64_t written = 0;     // bytes handed to fd so far
    uint64_t complete = 0;    // of those, up to the end of the last complete line
};

// Appends bytes; writes the buffer out when it would overflow. Failure 38 on a failed write.
void destination_append(Destination& out, const char* bytes, size_t count);
// Hands the bytes to the system straight from the caller's memory, after what is buffered:
// for large blocks of whole lines, which need no copy. Failure 38 as for destination_append;
// at an interrupt the failure path sends the rest as it would a buffer's.
void destination_write_direct(Destination& out, const char* bytes, size_t count);
// Room for `count` more bytes at the end of the buffer (flushing first if needed), or nullptr
// when the buffer cannot hold that many; the caller fills it and calls destination_commit.
char* destination_reserve(Destination& out, size_t count);
void destination_commit(Destination& out, size_t count);
// Writes everything buffered. Failure 38 on a failed write.
void destination_flush(Destination& out);
// Best effort, for the failure path: writes what it can within a short time, reports nothing,
// and keeps only whole lines in a file.
void destination_flush_quietly(Destination& out);

// Writes to fd what it can within a short time, in pieces that end at a line end where they
// can; returns the bytes written. For the failure path, which must end even when a reader
// has stopped reading.
size_t write_quietly(int fd, const char* bytes, size_t count);

}  // namespace tumbril::core

#endif
