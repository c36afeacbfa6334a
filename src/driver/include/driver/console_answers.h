// How the dialogue reads the console: an integer answer, or a whole line.
#ifndef TUMBRIL_DRIVER_CONSOLE_ANSWERS_H
#define TUMBRIL_DRIVER_CONSOLE_ANSWERS_H

#include "core/line_input.h"
#include "driver/answer_parser.h"
#include "driver/console.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tumbril::driver {

// The dialogue's forms. Each shows the console's output first, since the prompt must be on
// the screen before the program waits, and ends the program with its report on a failure
// (24, 39, 59, 64). read_integer_answer returns whether the reply stored a value (a null
// value or a slash leaves the variable unchanged).
bool read_integer_answer(Console& console, int32_t& variable);
// One whole line, whatever it holds.
std::string read_answer_line(Console& console);

}  // namespace tumbril::driver

#endif
