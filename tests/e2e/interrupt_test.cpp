// Console interrupts end the run with report 200 and the exit status of their kind, at a prompt
// and in the middle of the throws, keeping every line written before.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

// A run that gets `signal_number` once standard output holds `after`, plus `delay_ms`.
RunOptions interrupted_run(const TempDir& dir, const std::string& input, int signal_number,
                           const std::string& after, int delay_ms = 0) {
    RunOptions options;
    options.directory = dir.path;
    options.input = input;
    options.keep_input_open = true;  // the program must not see the end of input first
    options.signal_number = signal_number;
    options.signal_after = after;
    options.signal_delay_ms = delay_ms;
    options.timeout_ms = 20000;
    return options;
}

// The run ended by the interrupt key, reported, with its own exit status.
void expect_ended_by_control_c(const ProgramRun& run) {
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.exit_status, 130);
}

// The program waits at the mode prompt with input still open.
TEST(Interrupts, AtTheModePrompt) {
    for (const Interrupt& kind : interrupts) {
        TempDir dir;
        ProgramRun run =
            run_program_binary(interrupted_run(dir, "", kind.signal_number, mode_prompt));
        EXPECT_FALSE(run.timed_out) << kind.event;
        EXPECT_EQ(run.term_signal, 0) << kind.event;
        EXPECT_EQ(run.out, banner + mode_prompt) << kind.event;
        EXPECT_EQ(run.err, interrupt_report(kind.event)) << kind.event;
        EXPECT_EQ(run.exit_status, kind.exit_status) << kind.event;
        EXPECT_FALSE(file_exists(dir.file("results.txt")));
    }
}

// Later prompts too: the answers given so far are on the console, no file exists yet.
TEST(Interrupts, AtTheFacesPrompt) {
    TempDir dir;
    ProgramRun run =
        run_program_binary(interrupted_run(dir, "0\n\n100\n2\n", SIGINT, faces_prompt));
    expect_ended_by_control_c(run);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
}

// During a long run of throws: both files hold their header lines, nothing more.
TEST(Interrupts, DuringTheThrows) {
    TempDir dir;
    ProgramRun run = run_program_binary(
        interrupted_run(dir, "0\n\n2000000000\n5\n6\n", SIGINT, faces_prompt, 100));
    expect_ended_by_control_c(run);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), sum_header);
}

// Systematic mode's echo is on the console up to the interrupt: the first combinations in
// their order, each line whole and written once.
TEST(Interrupts, DuringTheEchoKeepsWholeLines) {
    TempDir dir;
    // 729 million combinations: far more than the run lasts.
    ProgramRun run = run_program_binary(
        interrupted_run(dir, "1\n6\n30\n", SIGINT, "   1   1   1   1   1   1\r\n", 50));
    expect_ended_by_control_c(run);
    ASSERT_GT(run.out.size(), systematic_dialogue.size());
    const std::string echo = run.out.substr(systematic_dialogue.size());
    EXPECT_EQ(echo.size() % 26, 0u) << "a line cut short";
    int dice[6] = {1, 1, 1, 1, 1, 1};
    for (size_t at = 0; at + 26 <= echo.size(); at += 26) {
        char line[32];
        snprintf(line, sizeof line, "%4d%4d%4d%4d%4d%4d\r\n", dice[0], dice[1], dice[2], dice[3],
                 dice[4], dice[5]);
        ASSERT_EQ(echo.substr(at, 26), line) << "line " << at / 26 + 1;
        int j = 0;
        while (j < 6 && dice[j] == 30) dice[j++] = 1;
        if (j < 6) ++dice[j];
    }
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
}

// A FIFO in the place of results.txt blocks its creation; an interrupt still ends the run.
TEST(Interrupts, WhileCreatingAResultsFileThatBlocks) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("results.txt").c_str(), 0644), 0);
    ProgramRun run = run_program_binary(
        interrupted_run(dir, "1\n1\n6\n", SIGINT, faces_prompt, 100));
    expect_ended_by_control_c(run);
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
}

}  // namespace
