// The console dialogue end to end: prompts, questions asked again, values dropped, and the
// domain of dice and faces with its refusals.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(Dialogue, SystematicModeAsksThreeQuestionsAndEchoesEveryCombination) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n2\n3\n");
    EXPECT_EQ(run.out, banner + mode_prompt + dice_prompt + faces_prompt +
                           "   1   1\r\n   2   1\r\n   3   1\r\n   1   2\r\n   2   2\r\n"
                           "   3   2\r\n   1   3\r\n   2   3\r\n   3   3\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(Dialogue, StatisticalModeAsksFiveQuestionsAndWritesNothingWhileThrowing) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "0\nanything at all\n100\n3\n6\n");
    EXPECT_EQ(run.out,
              banner + mode_prompt + random_prompt + throws_prompt + dice_prompt + faces_prompt);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("results.txt")).substr(0, at_least_header.size()),
              at_least_header);
}

TEST(Dialogue, ModeQuestionRepeatsUntilZeroOrOne) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "2\n-1\n/\n7\n1 0\n1\n1\n");
    EXPECT_EQ(run.out, banner + mode_prompt + mode_prompt + mode_prompt + mode_prompt +
                           mode_prompt + dice_prompt + faces_prompt + "   1\r\n");
    EXPECT_EQ(run.exit_status, 0);
}

// The mode starts at no mode at all: a first reply without a value asks again, it does not
// choose statistical mode.
TEST(Dialogue, FirstModeReplyWithoutAValueAsksAgain) {
    for (const char* reply : {"/", ",", "3*", "  ,5", "2*3*"}) {
        TempDir dir;
        ProgramRun run = run_with_input(dir.path, std::string(reply) + "\n1\n1\n2\n");
        EXPECT_EQ(run.out, banner + mode_prompt + mode_prompt + dice_prompt + faces_prompt +
                               "   1\r\n   2\r\n")
            << "[" << reply << "]";
        EXPECT_EQ(run.exit_status, 0) << "[" << reply << "]";
    }
}

// A repeat count may stand before a value that has a count of its own; a star with nothing
// after the last count is no value, so the question comes again.
TEST(Dialogue, NestedRepeatCountsAtTheDiceQuestion) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n2*3*\n5*2*1\n0*0*3\n");
    EXPECT_EQ(run.out, banner + mode_prompt + dice_prompt + dice_prompt + faces_prompt +
                           "   1\r\n   2\r\n   3\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
}

// A reply without a value asks the same question again, without a message.
TEST(Dialogue, RepliesWithoutAValueAskAgain) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "0\n\n/\n,\n-4\n3*\n2\n,7\n3\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, banner + mode_prompt + random_prompt + throws_prompt + throws_prompt +
                           throws_prompt + dice_prompt + dice_prompt + faces_prompt + faces_prompt);
}

// Values after the first on a line and CR LF line ends change nothing.
TEST(Dialogue, ExtraValuesAndCarriageReturnsAreDropped) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1 0 7\r\n2,9\r\n3/4\r\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, systematic_dialogue +
                           "   1   1\r\n   2   1\r\n   3   1\r\n   1   2\r\n   2   2\r\n"
                           "   3   2\r\n   1   3\r\n   2   3\r\n   3   3\r\n");
}

const std::string end_of_input = console_input_report(24, end_of_file);

void expect_no_results_files(const TempDir& dir) {
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
    EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
}

struct DomainCase {
    const char* mode;
    const char* dice;
    const char* faces;
    const std::string* message;  // nullptr: accepted
};

// Refused answers: the message, then the dice and faces questions again. Here the input ends
// at the repeated dice question, so a refusal shows as a 24 without files.
TEST(Domain, AnswersOutsideItAreRefused) {
    const DomainCase cases[] = {
        {"1", "-1", "6", &invalid_values},
        {"1", "-2147483648", "6", &invalid_values},
        {"1", "2", "0", &invalid_values},
        {"1", "2", "-3", &invalid_values},
        {"1", "2", "-2147483648", &invalid_values},
        {"1", "65536", "65536", &invalid_values},  // 2^32 would wrap to 0
        {"1", "46341", "46341", &invalid_values},
        {"0", "-1", "6", &invalid_values},
        {"0", "3", "0", &invalid_values},
        {"0", "65536", "32768", &invalid_values},  // 2^31
        {"1", "31", "2", &too_many_combinations},
        {"1", "2", "46341", &too_many_combinations},
        {"1", "13", "6", &too_many_combinations},
        {"1", "4", "216", &too_many_combinations},  // 216^4 = 2176782336
    };
    for (const DomainCase& c : cases) {
        TempDir dir;
        const bool statistical = std::string(c.mode) == "0";
        const std::string input = std::string(c.mode) + "\n" + (statistical ? "\n1\n" : "") +
                                  c.dice + "\n" + c.faces + "\n";
        ProgramRun run = run_with_input(dir.path, input);
        const std::string dialogue = statistical ? statistical_dialogue : systematic_dialogue;
        EXPECT_EQ(run.out, dialogue + *c.message + dice_prompt) << c.dice << " " << c.faces;
        EXPECT_EQ(run.err, end_of_input);
        EXPECT_EQ(run.exit_status, 24);
        expect_no_results_files(dir);
    }
}

// After a refusal the new answers are taken as usual.
TEST(Domain, RefusedAnswersCanBeCorrected) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n31\n2\n-1\n6\n1\n2\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, systematic_dialogue + too_many_combinations + dice_prompt + faces_prompt +
                           invalid_values + dice_prompt + faces_prompt + "   1\r\n   2\r\n");
}

// Combination counts up to 2147483647 are accepted: the enumeration starts (and is then
// interrupted, since it would take long).
TEST(Domain, CombinationsUpTo2147483647AreAccepted) {
    const int shapes[][2] = {{2, 46340}, {30, 2}, {19, 3}, {11, 7}, {30000, 1}, {0, 500000}};
    for (const auto& shape : shapes) {
        const int dice = shape[0], faces = shape[1];
        std::string first_echo;
        for (int i = 0; i < dice && i < 1000; ++i) first_echo += "   1";
        first_echo += "\r\n";
        TempDir dir;
        RunOptions options;
        options.directory = dir.path;
        options.input = "1\n" + std::to_string(dice) + "\n" + std::to_string(faces) + "\n";
        options.signal_number = SIGINT;
        options.signal_after = systematic_dialogue + first_echo;
        options.timeout_ms = 20000;
        ProgramRun run = run_program_binary(options);
        EXPECT_FALSE(run.timed_out) << dice << " " << faces;
        EXPECT_EQ(run.out.substr(0, systematic_dialogue.size() + first_echo.size()),
                  systematic_dialogue + first_echo)
            << dice << " " << faces;
        EXPECT_TRUE(run.exit_status == 0 || run.term_signal == SIGINT) << dice << " " << faces;
    }
}

}  // namespace
