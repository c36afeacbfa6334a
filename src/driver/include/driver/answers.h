// The free-form integer answer: what a reply gives, and how the dialogue reads it.
#ifndef TUMBRIL_DRIVER_ANSWERS_H
#define TUMBRIL_DRIVER_ANSWERS_H

#include "core/failure.h"
#include "core/line_input.h"
#include "driver/console.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What one line gives for an integer answer.
struct AnswerOutcome {
    enum Kind { value, unchanged, blank, failure } kind;
    int32_t value_read = 0;                   // when kind is value
    Failure cause = Failure::syntax_error;    // when kind is failure
};
// Reads one line by the free-form rules; `blank` means the line holds nothing but blanks.
AnswerOutcome parse_answer_line(std::string_view line);
// One integer answer from `in`, starting at a new line and passing over lines of blanks;
// counts the lines it consumed. The outcome is never `blank`; at the end of input it is
// failure 24, on a read error 39.
AnswerOutcome read_answer(LineReader& in, size_t& lines_consumed);

// The dialogue's forms. Each shows the console's output first, since the prompt must be on
// the screen before the program waits, and ends the program with its report on a failure
// (24, 39, 59, 64). read_integer_answer returns whether the reply stored a value (a null
// value or a slash leaves the variable unchanged).
bool read_integer_answer(Console& console, int32_t& variable);
// One whole line, whatever it holds.
std::string read_answer_line(Console& console);

// An optional sign and decimal digits only (any number of leading zeros), within the 32-bit
// range; false for anything else.
bool parse_int32(std::string_view text, int32_t& value);

#endif
