// The dialogue's two ways of reading the console: an integer answer, or a whole line.
#include "driver/console_answers.h"
#include "driver/console_answers_seam.h"

namespace tumbril::driver {

namespace {

[[noreturn]] void fail_on_console_input(core::Failure failure) {
    core::fail_on_unit(failure, -4, "CONIN$");
}

// Meaningful only after read_line has returned false: a nonzero error then means the read itself
// failed, and zero means the input ran out.
core::Failure input_failure(const core::LineReader& in) {
    return in.error != 0 ? core::Failure::read_error : core::Failure::end_of_input;
}

}  // namespace

// Blank lines are counted and skipped without a new prompt, so the caller never sees a blank
// outcome.
AnswerOutcome read_answer(core::LineReader& in, size_t& lines_consumed) {
    std::string line;
    for (;;) {
        if (!core::read_line(in, line)) return {AnswerOutcome::failure, 0, input_failure(in)};
        ++lines_consumed;
        AnswerOutcome outcome = parse_answer_line(line);
        if (outcome.kind != AnswerOutcome::blank) return outcome;
    }
}

// False means a null reply such as "," or "3*", and variable keeps its old value. A failure does
// not return at all.
bool read_integer_answer(Console& console, int32_t& variable) {
    // Flushed before the read can block, so that the question is already visible.
    console.output.flush();
    size_t lines = 0;
    const AnswerOutcome outcome = read_answer(console.input, lines);
    if (outcome.kind == AnswerOutcome::failure) fail_on_console_input(outcome.cause);
    if (outcome.kind != AnswerOutcome::value) return false;
    variable = outcome.value_read;
    return true;
}

std::string read_answer_line(Console& console) {
    console.output.flush();
    std::string line;
    if (!core::read_line(console.input, line)) fail_on_console_input(input_failure(console.input));
    return line;
}

}  // namespace tumbril::driver
