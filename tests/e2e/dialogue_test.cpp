// The console dialogue end to end: prompts and repeated questions.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(run.out, banner + mode_prompt + random_prompt + throws_prompt + dice_prompt +
                           faces_prompt);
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

}  // namespace
