// Console interrupts end the run with report 200 and the exit status of their kind, at a prompt
// and in the middle of the throws, keeping every line written before.
#include "dialogue_texts.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct InterruptCase {
    int signal_number;
    const char* event;
    int exit_status;
};

const InterruptCase kinds[] = {
    {SIGINT, "control-C", 130},
    {SIGQUIT, "control-BREAK", 1},
    {SIGHUP, "window-CLOSE", 2},
};

std::string interrupt_report(const char* event) {
    return report_lines("error", 200, std::string("program aborting due to ") + event + " event");
}

// The program waits at the mode prompt with input still open.
TEST(Interrupts, AtTheModePrompt) {
    for (const InterruptCase& kind : kinds) {
        TempDir dir;
        RunOptions options;
        options.directory = dir.path;
        options.keep_input_open = true;
        options.signal_number = kind.signal_number;
        options.signal_after = mode_prompt;
        options.timeout_ms = 10000;
        ProgramRun run = run_program_binary(options);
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
    RunOptions options;
    options.directory = dir.path;
    options.input = "0\n\n100\n2\n";
    options.keep_input_open = true;
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.timeout_ms = 10000;
    ProgramRun run = run_program_binary(options);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.exit_status, 130);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
}

// During a long run of throws: both files hold their header lines, nothing more.
TEST(Interrupts, DuringTheThrows) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.input = "0\n\n2000000000\n5\n6\n";
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.signal_delay_ms = 100;
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.exit_status, 130);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), sum_header);
}

// Systematic mode's echo is on the console up to the interrupt, in whole lines.
TEST(Interrupts, DuringTheEchoKeepsWholeLines) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.input = "1\n6\n30\n";  // 729 million combinations
    options.signal_number = SIGINT;
    options.signal_after = "   1   1   1   1   1   1\r\n";
    options.signal_delay_ms = 50;
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.exit_status, 130);
    ASSERT_GT(run.out.size(), systematic_dialogue.size());
    const std::string echo = run.out.substr(systematic_dialogue.size());
    EXPECT_EQ(echo.size() % 26, 0u) << "a line cut short";
    EXPECT_EQ(echo.substr(echo.size() - 2), "\r\n");
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
}

}  // namespace
