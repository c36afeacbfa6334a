// A destination whose bytes the test reads back: a file in memory, read and emptied at once.
#ifndef TUMBRIL_TESTS_CAPTURED_OUTPUT_H
#define TUMBRIL_TESTS_CAPTURED_OUTPUT_H

#include "core/destination.h"

#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace tumbril::core {

inline Destination captured_destination() {
    Destination out;
    out.fd = memfd_create("captured", MFD_CLOEXEC);
    out.unit = 99;
    out.name = "captured";
    return out;
}

// Everything written since the last call; the destination starts afresh.
inline std::string take_captured(Destination& out) {
    destination_flush(out);
    std::string bytes(static_cast<size_t>(out.written), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(out.fd, bytes.data() + got, bytes.size() - got,
                                static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (ftruncate(out.fd, 0) == 0 && lseek(out.fd, 0, SEEK_SET) == 0) out.written = out.complete = 0;
    return bytes;
}

struct CapturedOutput {
    Destination out = captured_destination();
    CapturedOutput() = default;
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    ~CapturedOutput() { close(out.fd); }
    std::string take() { return take_captured(out); }
};

}  // namespace tumbril::core

#endif
