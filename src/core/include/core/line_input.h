// Lines of an input stream, read without a limit on their length: a descriptor (standard
// input), or a fixed buffer (tests, fuzzing). A wait for input is cut short by an interrupt.
#ifndef TUMBRIL_CORE_LINE_INPUT_H
#define TUMBRIL_CORE_LINE_INPUT_H

#include "core/run_arrays.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tumbril::core {

struct LineReader {
    int fd = -1;
    std::string buffer;
    size_t start = 0;  // first unread byte of buffer
    bool at_end = false;
    int error = 0;                   // errno of a failed read
    MemoryBudget* budget = nullptr;  // a line beyond it ends with failure 41
};
// Next line without its LF (and a CR before it, or at the very end of input). Returns false at
// the end of input, or on a read error (then `error` is set).
bool read_line(LineReader& in, std::string& line);

}  // namespace tumbril::core

#endif
