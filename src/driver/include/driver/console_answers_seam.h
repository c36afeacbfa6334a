// For the tests: one answer read from any line reader, without the console. The program itself
// calls it only within console_answers.cpp.
#ifndef TUMBRIL_DRIVER_CONSOLE_ANSWERS_SEAM_H
#define TUMBRIL_DRIVER_CONSOLE_ANSWERS_SEAM_H

#include "driver/console_answers.h"

namespace tumbril::driver {

// One integer answer from `in`, starting at a new line and passing over lines of blanks;
// counts the lines it consumed. The outcome is never `blank`; at the end of input it is
// failure 24, on a read error 39.
AnswerOutcome read_answer(core::LineReader& in, size_t& lines_consumed);

}  // namespace tumbril::driver

#endif
