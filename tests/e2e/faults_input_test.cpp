// Faults on standard input: the end of input at every question, answers that cannot be read,
// odd kinds of input stream, and bytes that no answer expects. Each case pins the console
// transcript, the report, the exit status and both results files byte for byte.
#include "program_run.h"
#include "program_texts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
    std::optional<std::string> at_least;  // results.txt, absent when nullopt
    std::optional<std::string> sum;       // sum_results.txt
};

Outcome failed_at(const std::string& out, int number, const std::string& what) {
    return {out, console_input_report(number, what), number, std::nullopt, std::nullopt};
}

const Outcome one_die_two_faces_run = {systematic_dialogue + one_die_two_faces_echo, "", 0,
                                       one_die_two_faces_at_least, one_die_two_faces_sums};

// Statistical mode, one throw of one die with one face: the same files whatever the seed.
const std::string one_throw_tail = "1\n1\n1\n";
const Outcome one_throw_run = {statistical_dialogue, "", 0,
                               at_least_header + result_row("1", "1", "100.0", 3),
                               sum_header + result_row("1", "1", "100.0", 3)};

void expect_outcome(const TempDir& dir, const ProgramRun& run, const Outcome& expected) {
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.exit_status, expected.status);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_FALSE(run.timed_out);
    for (auto [name, content] : {std::pair{"results.txt", &expected.at_least},
                                 std::pair{"sum_results.txt", &expected.sum}}) {
        if (content->has_value()) {
            EXPECT_EQ(read_file(dir.file(name)), **content) << name;
        } else {
            EXPECT_FALSE(file_exists(dir.file(name))) << name;
        }
    }
}

struct InputCase {
    const char* name;
    std::string input;
    Outcome expected;
};

// The row's name is part of the test's name; printed, the row adds its expected status.
void PrintTo(const InputCase& c, std::ostream* os) { *os << "exit " << c.expected.status; }

class InputFaults : public testing::TestWithParam<InputCase> {};

TEST_P(InputFaults, EndInTheRightReportWithTheRightFiles) {
    TempDir dir;
    expect_outcome(dir, run_with_input(dir.path, GetParam().input), GetParam().expected);
}

const std::string megabyte_blanks(1 << 20, ' ');
const std::string megabyte_letters(1 << 20, 'x');
const std::string megabyte_digits(1 << 20, '7');
const std::string nul(1, '\0');

// The end of input at each question, including after blank lines and within a line: a last
// line without its line feed is still a line. Wherever the input ends before the last answer,
// the report is 24 and no results file exists.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, InputFaults,
    testing::Values(
        InputCase{"AtMode", "", failed_at(banner + mode_prompt, 24, end_of_file)},
        InputCase{"AfterBlankLinesAtMode", "\n  \n",
                  failed_at(banner + mode_prompt, 24, end_of_file)},
        InputCase{"AtRandomNumber", "0\n",
                  failed_at(banner + mode_prompt + random_prompt, 24, end_of_file)},
        InputCase{"AtThrows", "0\nabc\n",
                  failed_at(banner + mode_prompt + random_prompt + throws_prompt, 24, end_of_file)},
        InputCase{"AtStatisticalDice", "0\nabc\n5\n",
                  failed_at(banner + mode_prompt + random_prompt + throws_prompt + dice_prompt, 24,
                            end_of_file)},
        InputCase{"AtStatisticalFaces", "0\nabc\n5\n2\n",
                  failed_at(statistical_dialogue, 24, end_of_file)},
        InputCase{"AtSystematicDice", "1\n",
                  failed_at(banner + mode_prompt + dice_prompt, 24, end_of_file)},
        InputCase{"AtSystematicFaces", "1\n2\n", failed_at(systematic_dialogue, 24, end_of_file)},
        InputCase{"AfterBlankLines", "1\n\n  \n\t\r\n",
                  failed_at(banner + mode_prompt + dice_prompt, 24, end_of_file)},
        InputCase{"AfterBlankLinesAtFaces", "1\n2\n\n\n",
                  failed_at(systematic_dialogue, 24, end_of_file)},
        InputCase{"AfterADiceAnswerWithoutItsLineFeed", "0\n\n5\n2",
                  failed_at(statistical_dialogue, 24, end_of_file)},
        InputCase{"WithinTheLastAnswer", "1\n1\n2", one_die_two_faces_run},
        InputCase{"WithinBlanksOfTheLastAnswer", "1\n1\n   ",
                  failed_at(systematic_dialogue, 24, end_of_file)},
        InputCase{
            "WithinTheRandomNumberReply", "0\nab",
            failed_at(banner + mode_prompt + random_prompt + throws_prompt, 24, end_of_file)}),
    [](const auto& test) { return std::string(test.param.name); });

// Answers that give no integer: a syntax error (59) or a value that is no integer in range
// (64), at each kind of question.
const std::string to_throws = banner + mode_prompt + random_prompt + throws_prompt;
INSTANTIATE_TEST_SUITE_P(
    UnreadableAnswers, InputFaults,
    testing::Values(
        InputCase{"WordAtMode", "abc\n", failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"LetterAfterDigitsAtDice", "1\n5x\n",
                  failed_at(banner + mode_prompt + dice_prompt, 59, syntax_error)},
        InputCase{"LoneMinusAtFaces", "1\n2\n-\n",
                  failed_at(systematic_dialogue, 59, syntax_error)},
        InputCase{"HexadecimalAtThrows", "0\n\n0x1F\n", failed_at(to_throws, 59, syntax_error)},
        // After a star, no quoted value.
        InputCase{"QuotedValueAfterAStarAtFaces", "1\n2\n2*'5'\n",
                  failed_at(systematic_dialogue, 59, syntax_error)},
        InputCase{"LetterTAtMode", "T\n", failed_at(banner + mode_prompt, 64, conversion_error)},
        InputCase{"BeyondThe32BitRangeAtDice", "1\n2147483648\n",
                  failed_at(banner + mode_prompt + dice_prompt, 64, conversion_error)},
        InputCase{"MinusBetweenDigitsAtFaces", "1\n2\n5-3\n",
                  failed_at(systematic_dialogue, 64, conversion_error)},
        InputCase{"QuotedRealAtThrows", "0\n\n'1.5'\n", failed_at(to_throws, 64, conversion_error)},
        InputCase{"RealBeyondTheDoubleRangeAtThrows", "0\n\n1E400\n",
                  failed_at(to_throws, 64, conversion_error)},
        InputCase{"NegativeRealBeyondTheDoubleRangeAtDice", "1\n-1D999\n",
                  failed_at(banner + mode_prompt + dice_prompt, 64, conversion_error)}),
    [](const auto& test) { return std::string(test.param.name); });

// Long lines, NUL bytes, bytes above 0x7F and carriage returns where no line ends.
INSTANTIATE_TEST_SUITE_P(
    OddBytes, InputFaults,
    testing::Values(
        InputCase{"MegabyteOfBlanksBeforeTheAnswer", megabyte_blanks + "1\n1\n2\n",
                  one_die_two_faces_run},
        InputCase{"MegabyteDroppedAfterTheAnswer", "1 " + megabyte_letters + "\n1\n2\n",
                  one_die_two_faces_run},
        InputCase{"MegabyteRandomNumberReply", "0\n" + megabyte_letters + "\n" + one_throw_tail,
                  one_throw_run},
        InputCase{"MegabyteOfDigits", megabyte_digits + "\n",
                  failed_at(banner + mode_prompt, 64, conversion_error)},
        InputCase{"NulAlone", nul + "\n", failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"NulAfterDigits", "1" + nul + "\n",
                  failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"NulAfterTheValueIsDropped", "1 " + nul + "\n1\n2\n", one_die_two_faces_run},
        InputCase{"NulInRandomNumberReply", "0\n" + nul + "a" + nul + "\n" + one_throw_tail,
                  one_throw_run},
        InputCase{"ByteE0", "\xE0\n", failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"ByteFFAfterDigits", "1\xFF\n",
                  failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"HighBytesInRandomNumberReply", "0\n\x80\xE0\xFF\n" + one_throw_tail,
                  one_throw_run},
        InputCase{"CrLfLineIsEmpty", "\r\n1\r\n1\r\n2\r\n", one_die_two_faces_run},
        InputCase{"LoneCrInsideAValue", "1\r2\n",
                  failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"LoneCrsAreNoLineEnds", "1\r1\r2\r",
                  failed_at(banner + mode_prompt, 59, syntax_error)},
        InputCase{"CrWithoutLfAtTheEnd", "1\n1\n2\r", one_die_two_faces_run}),
    [](const auto& test) { return std::string(test.param.name); });

// Standard input that is not a pipe with answers in it.
ProgramRun run_with_stdin(const TempDir& dir, int fd) {
    RunOptions options;
    options.directory = dir.path;
    options.stdin_fd = fd;
    ProgramRun run = run_program_binary(options);
    close(fd);
    return run;
}

// A pipe whose writer is gone and an empty device both end the input before the first answer.
TEST(StandardInput, PipeClosedByItsWriterIsTheEndOfInput) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    expect_outcome(dir, run_with_stdin(dir, fds[0]),
                   failed_at(banner + mode_prompt, 24, end_of_file));
}

TEST(StandardInput, DevNullIsTheEndOfInput) {
    TempDir dir;
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    expect_outcome(dir, run_with_stdin(dir, fd), failed_at(banner + mode_prompt, 24, end_of_file));
}

// Standard input that cannot be read (a folder) is failure 39, not the end of input.
TEST(StandardInput, DirectoryIsAReadError) {
    TempDir dir;
    int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    expect_outcome(dir, run_with_stdin(dir, fd), failed_at(banner + mode_prompt, 39, read_error));
}

// A closed standard input cannot be read: 39 at once, not a wait for input that never comes.
// The program's own descriptors must not take its place: reading from there would wait
// forever on the program's own pipe.
TEST(StandardInput, ClosedDescriptorIsAReadError) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.close_standard_input = true;
    options.timeout_ms = 10000;
    expect_outcome(dir, run_program_binary(options),
                   failed_at(banner + mode_prompt, 39, read_error));
}

}  // namespace
