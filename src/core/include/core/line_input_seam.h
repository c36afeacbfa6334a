// For the tests: a reader over bytes in memory, where the program reads standard input. The program
// itself never calls it.
#ifndef TUMBRIL_CORE_LINE_INPUT_SEAM_H
#define TUMBRIL_CORE_LINE_INPUT_SEAM_H

#include "core/line_input.h"

namespace tumbril::core {

// The bytes as the whole input.
LineReader line_reader_over(std::string_view bytes);

}  // namespace tumbril::core

#endif
