// A destination whose bytes the test reads back: a file in memory, read and emptied at once.
#ifndef TUMBRIL_TESTS_CAPTURED_OUTPUT_H
#define TUMBRIL_TESTS_CAPTURED_OUTPUT_H

#include "core/destination.h"
#include "core/destination_seam.h"

#include <string>
#include <unistd.h>

namespace tumbril::core {

// Everything written since the last call; the destination starts afresh.
inline std::string take_captured(Destination& out) {
    out.flush();
    std::string bytes(static_cast<size_t>(out.written()), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(out.descriptor(), bytes.data() + got, bytes.size() - got,
                                static_cast<off_t>(got));
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    if (ftruncate(out.descriptor(), 0) == 0 && lseek(out.descriptor(), 0, SEEK_SET) == 0)
        DestinationSeam::restart_count(out);
    return bytes;
}

struct CapturedOutput {
    Destination out;
    // As a terminal, when `interactive`.
    explicit CapturedOutput(bool interactive = false)
        : out(DestinationSeam::in_memory(interactive)) {}
    // Over a descriptor of the caller's, which it then owns (the benchmarks' /dev/null).
    explicit CapturedOutput(int fd) : out(DestinationSeam::over(fd, 99, "captured")) {}
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    ~CapturedOutput() { close(out.descriptor()); }
    std::string take() { return take_captured(out); }
};

}  // namespace tumbril::core

#endif
