// The free-form integer answer: what one reply line gives.
#include "core/line_input_seam.h"
#include "driver/console_answers.h"
#include "driver/console_answers_seam.h"
#include "driver/parse_int32.h"

#include <gtest/gtest.h>

#include <string>

using namespace tumbril::core;
using namespace tumbril::driver;

namespace {

using Kind = AnswerOutcome::Kind;

struct ReplyCase {
    const char* reply;
    Kind kind;
    int32_t number;  // the value, or the failure number
};

// The value, or the failure number, of an outcome.
int32_t number_of(const AnswerOutcome& o) {
    return o.kind == AnswerOutcome::failure ? failure_number(o.cause) : o.value_read;
}

constexpr Kind value = AnswerOutcome::value;
constexpr Kind unchanged = AnswerOutcome::unchanged;
constexpr Kind failure = AnswerOutcome::failure;

std::string describe(const AnswerOutcome& o) {
    const char* names[] = {"value", "unchanged", "blank", "failure"};
    return std::string(names[o.kind]) + " " + std::to_string(number_of(o));
}

void expect_outcomes(const ReplyCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ReplyCase& c = cases[i];
        AnswerOutcome got = parse_answer_line(c.reply);
        if (c.kind == unchanged) {
            EXPECT_EQ(got.kind, unchanged) << "reply [" << c.reply << "] gave " << describe(got);
        } else {
            EXPECT_TRUE(got.kind == c.kind && number_of(got) == c.number)
                << "reply [" << c.reply << "] gave " << describe(got) << ", wanted "
                << (c.kind == value ? "value " : "failure ") << c.number;
        }
    }
}

// Plain integers: signs, leading zeros, separators and the exact 32-bit range.
TEST(AnswerParser, IntegersAndWhatEndsThem) {
    const ReplyCase cases[] = {
        {"42", value, 42},
        {"   42", value, 42},
        {"\t \t42", value, 42},
        {"+7", value, 7},
        {"-3", value, -3},
        {"007", value, 7},
        {"-007", value, -7},
        {"0", value, 0},
        {"-0", value, 0},
        {"000000000000000000000000042", value, 42},  // many leading zeros are still 42
        {"5,", value, 5},
        {"5,6", value, 5},
        {"5/", value, 5},
        {"5 6", value, 5},
        {"5\t6", value, 5},
        {"5)", value, 5},
        {"5 abc", value, 5},  // the rest of the line is never looked at
        {"2147483647", value, 2147483647},
        {"-2147483648", value, INT32_MIN},
        {"+2147483647", value, 2147483647},
        {"2147483648", failure, 64},
        {"-2147483649", failure, 64},
        {"4294967296", failure, 64},  // would wrap to 0 in 32 bits
        {"99999999999999999999999999", failure, 64},
    };
    expect_outcomes(cases, std::size(cases));
}

// A slash, a leading comma and a star with nothing after it supply no value.
TEST(AnswerParser, NullValuesLeaveTheVariableUnchanged) {
    const ReplyCase cases[] = {
        {"/", unchanged, 0},   {"  /", unchanged, 0},  {"/5", unchanged, 0},
        {",", unchanged, 0},   {",5", unchanged, 0},   {" , 5", unchanged, 0},
        {"3*", unchanged, 0},  {"3* 5", unchanged, 0}, {"3*\t5", unchanged, 0},
        {"12*", unchanged, 0}, {"2*3*", unchanged, 0}, {"2*3* 5", unchanged, 0},
    };
    expect_outcomes(cases, std::size(cases));
}

// A repeat count only announces the value after the star.
TEST(AnswerParser, RepeatCountsTakeTheValueAfterTheStar) {
    const ReplyCase cases[] = {
        {"2*5", value, 5},
        {"2*-5", value, -5},
        {"10*007", value, 7},
        {"2*3.9", value, 3},
        {"3*2147483648", failure, 64},
        {"2*T", failure, 64},
        {"*5", failure, 59},  // a star with no count before it
        {"a*5", failure, 59},
        {"-2*5", failure, 59},
        {"2*3*4", value, 4},  // the value after the star may carry a count of its own
        {"0*0*7", value, 7},
        {"1*2*3*-4", value, -4},
        {"2*3*T", failure, 64},
        {"2*3*x", failure, 59},
        {"2**5", failure, 59},
        {"2*x", failure, 59},
        {"2*-", failure, 59},
    };
    expect_outcomes(cases, std::size(cases));
}

// Reals are converted and truncated toward zero; out of range they store the most negative
// integer instead of failing.
TEST(AnswerParser, RealsAreTruncatedTowardZero) {
    const ReplyCase cases[] = {
        {"3.5", value, 3},
        {"3.9", value, 3},
        {"-3.5", value, -3},
        {"-3.9", value, -3},
        {".7", value, 0},
        {"-.7", value, 0},
        {"5.", value, 5},
        {"+5.", value, 5},
        {"1E3", value, 1000},
        {"1e3", value, 1000},
        {"1D3", value, 1000},
        {"1d3", value, 1000},
        {"1Q3", value, 1000},
        {"1q3", value, 1000},
        {"2.5E1", value, 25},
        {"2.5E+1", value, 25},
        {"25E-1", value, 2},
        {"5.E2", value, 500},
        {".5E1", value, 5},
        {"1E-400", value, 0},  // too small for a double: zero
        {"-1E-400", value, 0},
        {"1D-99999999999999999999", value, 0},
        {"9E9", value, INT32_MIN},  // converts, but truncates outside the 32-bit range
        {"-9E9", value, INT32_MIN},
        {"1.7976931348623157E308", value, INT32_MIN},  // the largest double
        {"2147483647.9", value, 2147483647},
        {"-2147483648.9", value, INT32_MIN},
        {"2147483648.0", value, INT32_MIN},
        {"-2147483649.0", value, INT32_MIN},
        {"2.5E1,7", value, 25},
    };
    expect_outcomes(cases, std::size(cases));
}

// A real beyond the double range cannot be converted, however it is written; its decimal
// magnitude, not the exponent's sign, tells it from one too small to hold.
TEST(AnswerParser, RealsBeyondTheDoubleRangeFailWith64) {
    const std::string zeros(400, '0');
    const std::string huge_whole = "1" + zeros + ".5";
    const std::string huge_before_negative_exponent = "1" + zeros + "E-10";
    const std::string tiny_before_positive_exponent = "0." + zeros + "1E5";
    const ReplyCase cases[] = {
        {"1E400", failure, 64},
        {"-1E400", failure, 64},
        {"1D999", failure, 64},
        {"1q400", failure, 64},
        {"1e309", failure, 64},
        {"+1e309", failure, 64},
        {"1.7976931348623159E308", failure, 64},  // rounds up past the largest double
        {"1E99999999999999999999", failure, 64},
        {"2*1E400", failure, 64},
        {huge_whole.c_str(), failure, 64},
        {huge_before_negative_exponent.c_str(), failure, 64},
        {tiny_before_positive_exponent.c_str(), value, 0},
        {"0.0E99999", value, 0},  // zero stays zero whatever its exponent
    };
    expect_outcomes(cases, std::size(cases));
}

// Words that name logical or special values are not integers: conversion error.
TEST(AnswerParser, LogicalAndSpecialWordsFailWith64) {
    const ReplyCase cases[] = {
        {"T", failure, 64},        {"t", failure, 64},    {"F", failure, 64},
        {"f", failure, 64},        {"true", failure, 64}, {".TRUE.", failure, 64},
        {".T", failure, 64},       {".f", failure, 64},   {"no", failure, 64},
        {"N", failure, 64},        {"I", failure, 64},    {"inf", failure, 64},
        {"nan", failure, 64},      {"-Inf", failure, 64}, {"+nan", failure, 64},
        {"Infinity", failure, 64},
    };
    expect_outcomes(cases, std::size(cases));
}

// Digits and signs that are no plain integer cannot be converted; a quoted value must be one.
TEST(AnswerParser, UnconvertibleValuesFailWith64) {
    const ReplyCase cases[] = {
        {"5-3", failure, 64},
        {"-5-3", failure, 64},
        {"5+3", failure, 64},
        {"1-2-3", failure, 64},
        {"'12'", value, 12},
        {"\"12\"", value, 12},
        {"'-12'", value, -12},
        {"'+12'", value, 12},
        {"' 1 2 '", value, 12},
        {"'- 7'", value, -7},
        {"'12' 5", value, 12},
        {"'2147483647'", value, 2147483647},
        {"'2147483648'", failure, 64},
        {"'3.5'", failure, 64},
        {"'abc'", failure, 64},
        {"''", failure, 64},
        {"'-'", failure, 64},
        {"'1-2'", failure, 64},
        {"'12", failure, 64},
        {"'12\"", failure, 64},  // no closing mark on the line
        // Only the space is a blank inside quotes.
        {"'1\t2'", failure, 64},
        {"'\t5'", failure, 64},
        {"'5\t'", failure, 64},
    };
    expect_outcomes(cases, std::size(cases));
}

// Anything that breaks the shape of a number is a syntax error.
TEST(AnswerParser, MalformedValuesFailWith59) {
    const ReplyCase cases[] = {
        {"abc", failure, 59},
        {"5x", failure, 59},
        {"0x1F", failure, 59},
        {"1_000", failure, 59},
        {"-", failure, 59},
        {"+", failure, 59},
        {".", failure, 59},
        {"-.", failure, 59},
        {"--5", failure, 59},
        {"+-5", failure, 59},
        {"5-", failure, 59},
        {"5+", failure, 59},
        {"1.2.3", failure, 59},
        {"..5", failure, 59},
        {"E5", failure, 59},
        {"D5", failure, 59},
        {"-E5", failure, 59},
        {".E5", failure, 59},
        {"1E2E3", failure, 59},
        {"1E2D3", failure, 59},
        {"1E+", failure, 59},
        {"1e-", failure, 59},
        {"-T", failure, 59},
        {"#1", failure, 59},
        {"1;2", failure, 59},
        {"(5", failure, 59},
        {")", failure, 59},
        {"5\x01", failure, 59},
        // After a star the value is unquoted, its extent fixed first: a quote is a character.
        {"2*'5'", failure, 59},
        {"2*\"5\"", failure, 59},
        {"3*'4'x", failure, 59},
        {"2*'-3'", failure, 59},
        {"2*'", failure, 59},
        {"2*'5 6'", failure, 59},
    };
    expect_outcomes(cases, std::size(cases));
}

TEST(AnswerParser, LineOfBlanksIsBlank) {
    EXPECT_EQ(parse_answer_line("").kind, AnswerOutcome::blank);
    EXPECT_EQ(parse_answer_line("   \t  ").kind, AnswerOutcome::blank);
}

}  // namespace
