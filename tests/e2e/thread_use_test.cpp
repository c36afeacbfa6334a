// Runs whose work pays for threads use them, seen from outside: the program has more threads
// than its own and the one that takes signals while it throws, wherever two processors or
// more may be used. Each shape takes another part of the planning: throws across threads,
// the dice of a few throws across threads, and automatic mode's pass over a table too large
// for one thread while its throws are few. The runs are cut short by Ctrl+C once looked at.
#include "core/processors.h"
#include "program_run.h"
#include "program_texts.h"
#include "program_threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

struct Shape {
    const char* name;
    const char* input;
};

void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

constexpr Shape shapes[] = {
    {"ThrowsOfFiveDice", "0\n\n2147483647\n5\n6\n"},
    {"TwelveThrowsOf200MillionDice", "0\n\n12\n200000000\n1\n"},
    {"AutomaticModeOnADieOf2000000Faces", "0\n\n0\n1\n2000000\n"},
};

class ThreadUse : public testing::TestWithParam<Shape> {};

TEST_P(ThreadUse, LargeRunsUseTheirThreads) {
    if (under_emulation()) GTEST_SKIP() << "the emulator's threads are its own";
    if (tumbril::core::usable_processors() < 2) GTEST_SKIP() << "one processor: one thread";
    const int before_the_work = threads_before_the_work();
    bool threads_seen = false;
    RunOptions options;
    options.keep_input_open = true;
    options.inspect_after = faces_prompt;
    options.inspect = [&](pid_t pid) { threads_seen = saw_threads(pid, before_the_work); };
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.timeout_ms = 20000;
    TempDir dir;
    const ProgramRun run = run_with_input(dir.path, GetParam().input, options);
    EXPECT_TRUE(threads_seen) << "the run never had a thread of its own";
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThreadUse, testing::ValuesIn(shapes),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
