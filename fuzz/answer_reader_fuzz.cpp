// The answer reader as a function from input bytes to an outcome, with its invariants checked
// on every input: a value, an unchanged variable or one of the reader's failure numbers; no
// more lines consumed than the input has; and an outcome that depends only on those lines.
#include "core/line_input_seam.h"
#include "driver/console_answers.h"
#include "driver/console_answers_seam.h"
#include "driver/parse_int32.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tumbril::core;
using namespace tumbril::driver;

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

size_t lines_in(std::string_view bytes) {
    size_t lines = 0, start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++lines;
            start = i + 1;
        }
    }
    return lines + (start < bytes.size() ? 1 : 0);
}

// Where the first `lines` lines end (after their line feed, or at the end of input).
size_t end_of_lines(std::string_view bytes, size_t lines) {
    size_t at = 0;
    for (size_t i = 0; i < lines; ++i) {
        size_t newline = bytes.find('\n', at);
        at = newline == std::string_view::npos ? bytes.size() : newline + 1;
    }
    return at;
}

bool same(const AnswerOutcome& a, const AnswerOutcome& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == AnswerOutcome::failure) return a.cause == b.cause;
    return a.kind == AnswerOutcome::unchanged || a.value_read == b.value_read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // One line as it stands, in libFuzzer's exactly sized buffer: any read past it is caught.
    AnswerOutcome single = parse_answer_line(bytes);
    require(single.kind != AnswerOutcome::failure || single.cause == Failure::syntax_error ||
            single.cause == Failure::conversion_error);

    LineReader in = line_reader_over(bytes);
    size_t consumed = 0;
    const AnswerOutcome outcome = read_answer(in, consumed);
    require(outcome.kind != AnswerOutcome::blank);
    require(in.start <= in.buffer.size());
    require(consumed <= lines_in(bytes));
    if (outcome.kind == AnswerOutcome::value) {
        require(int64_t{outcome.value_read} >= INT32_MIN &&
                int64_t{outcome.value_read} <= INT32_MAX);
    }
    if (outcome.kind == AnswerOutcome::failure) {
        const int n = failure_number(outcome.cause);
        require(n == 24 || n == 39 || n == 59 || n == 64);
        if (n == 24) require(consumed == lines_in(bytes) && in.start == in.buffer.size());
    }
    if (outcome.kind == AnswerOutcome::failure && outcome.cause == Failure::end_of_input) return 0;

    // Whatever follows the consumed lines is never looked at.
    const size_t used = end_of_lines(bytes, consumed);
    std::string extended(bytes.substr(0, used));
    if (used == bytes.size() && !extended.empty() && extended.back() != '\n') extended += '\n';
    const size_t kept = extended.size();
    extended += "\n7\n";
    extended += bytes.substr(used);
    LineReader again = line_reader_over(extended);
    size_t consumed_again = 0;
    const AnswerOutcome outcome_again = read_answer(again, consumed_again);
    require(same(outcome, outcome_again));
    require(consumed_again == consumed);
    require(again.start == kept);
    return 0;
}
