// The answer reader: answers taken from lines of input, the lines that hold nothing skipped.
#include "driver/console_answers.h"
#include "core/line_input_seam.h"
#include "driver/console_answers_seam.h"

#include <gtest/gtest.h>

using namespace tumbril::core;
using namespace tumbril::driver;

namespace {

using Kind = AnswerOutcome::Kind;

// The value, or the failure number, of an outcome.
int32_t number_of(const AnswerOutcome& o) {
    return o.kind == AnswerOutcome::failure ? failure_number(o.cause) : o.value_read;
}

constexpr Kind value = AnswerOutcome::value;
constexpr Kind unchanged = AnswerOutcome::unchanged;
constexpr Kind failure = AnswerOutcome::failure;

struct ReadCase {
    const char* input;
    Kind kind;
    int32_t number;
    size_t lines_consumed;
};

// read_answer skips lines that hold nothing and counts every line it took.
TEST(ConsoleAnswers, ReadAnswerSkipsEmptyLinesAndCountsThem) {
    const ReadCase cases[] = {
        {"4\n", value, 4, 1}, {"\n4\n", value, 4, 2},        {"\n  \n\t\r\n4\n9\n", value, 4, 4},
        {"7", value, 7, 1},  // last line without a line feed
        {"7\r", value, 7, 1}, {"\n/\n5\n", unchanged, 0, 2}, {"abc\n5\n", failure, 59, 1},
        {"", failure, 24, 0}, {"\n\n   \n", failure, 24, 3},  // only blank lines, then the end
    };
    for (const ReadCase& c : cases) {
        LineReader in = line_reader_over(c.input);
        size_t lines = 0;
        AnswerOutcome got = read_answer(in, lines);
        EXPECT_EQ(got.kind, c.kind) << "[" << c.input << "]";
        if (c.kind != unchanged) {
            EXPECT_EQ(number_of(got), c.number) << "[" << c.input << "]";
        }
        EXPECT_EQ(lines, c.lines_consumed) << "[" << c.input << "]";
    }
}

// Values after the first on a line never reach the next answer: each starts at a new line.
TEST(ConsoleAnswers, EachAnswerStartsAtANewLine) {
    LineReader in = line_reader_over("1 0\n\n2,3\n3*\n6\n");
    size_t lines = 0;
    EXPECT_EQ(read_answer(in, lines).value_read, 1);
    AnswerOutcome second = read_answer(in, lines);
    EXPECT_EQ(second.kind, value);
    EXPECT_EQ(second.value_read, 2);
    EXPECT_EQ(read_answer(in, lines).kind, unchanged);
    EXPECT_EQ(read_answer(in, lines).value_read, 6);
    EXPECT_EQ(lines, 5u);
    AnswerOutcome end = read_answer(in, lines);
    EXPECT_EQ(end.kind, failure);
    EXPECT_EQ(end.cause, Failure::end_of_input);
}

}  // namespace
