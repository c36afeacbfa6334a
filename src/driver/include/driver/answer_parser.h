// The free-form integer answer: what one line of input gives.
#ifndef TUMBRIL_DRIVER_ANSWER_PARSER_H
#define TUMBRIL_DRIVER_ANSWER_PARSER_H

#include "core/failure.h"

#include <cstdint>
#include <string_view>

namespace tumbril::driver {

// What one line gives for an integer answer.
struct AnswerOutcome {
    enum Kind { value, unchanged, blank, failure } kind;
    int32_t value_read = 0;                             // when kind is value
    core::Failure cause = core::Failure::syntax_error;  // when kind is failure
};
// Reads one line by the free-form rules; `blank` means the line holds nothing but blanks.
AnswerOutcome parse_answer_line(std::string_view line);

}  // namespace tumbril::driver

#endif
