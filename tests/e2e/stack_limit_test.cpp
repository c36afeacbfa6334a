// Runs under a small stack limit: the kernels of a share of the work need more stack than the
// process may then have, so every share runs on a stack the program sets itself, on a worker or,
// for the calling thread's shares, on a stack of its own. Each run must give the same bytes as
// without the limit, on every processor and with no worker at all.
#include "program_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

extern char** environ;

namespace {

struct LimitedRun {
    const char* name;
    std::string input;
};

const LimitedRun limited_runs[] = {
    {"StatisticalTenDice", "0\n1\n1000000\n10\n6\n"},  // across threads, through the lanes
    {"StatisticalOneDie", "0\n\n3000000\n1\n6\n"},
    {"ThrowsOfManyDice", "0\n\n4\n6000000\n1\n"},  // each throw split across threads
    {"ManyFaces", "0\n\n1000\n3\n100000\n"},
    {"Automatic", "0\n1\n0\n3\n6\n"},  // batch after batch
    {"Systematic", "1\n7\n6\n"},       // the echo and the counts of F^N
    {"SystematicManyFaces", "1\n2\n3000\n"},
};

// 20 KiB for the program beyond what its environment and arguments take of the stack at the
// start: the calling thread's share alone took some 20 KiB on the process's own stack.
long small_stack_limit() {
    long environment = 0;
    for (char** e = environ; *e != nullptr; ++e)
        environment += static_cast<long>(std::strlen(*e)) + 1 + 8;
    return 20480 + environment;
}

RunWithFiles run_limited(const LimitedRun& r, long stack_limit, long process_limit) {
    RunOptions options;
    options.stack_limit = stack_limit;
    options.process_limit = process_limit;
    options.stream_limit = size_t{256} << 20;
    return run_with_files(r.input, options);
}

void PrintTo(const LimitedRun& r, std::ostream* os) { *os << r.name; }

class StackLimit : public testing::TestWithParam<LimitedRun> {};

TEST_P(StackLimit, GivesTheSameBytesAsWithout) {
#ifdef TUMBRIL_SANITIZED
    GTEST_SKIP() << "the sanitizers' own frames need more stack than the limit";
#endif
    if (under_emulation()) GTEST_SKIP() << "under emulation a stack limit binds the emulator";
    const RunWithFiles free_run = run_limited(GetParam(), 0, 0);
    ASSERT_EQ(free_run.run.exit_status, 0);
    // Every processor, then no second thread (not held to the limit when the tests run as root).
    for (const long process_limit : {0L, 1L}) {
        SCOPED_TRACE(process_limit == 0 ? "every processor" : "one process");
        const RunWithFiles limited = run_limited(GetParam(), small_stack_limit(), process_limit);
        EXPECT_EQ(limited.run.term_signal, 0);
        EXPECT_EQ(limited.run.exit_status, 0);
        EXPECT_EQ(limited.run.err, "");
        EXPECT_TRUE(limited.run.out == free_run.run.out);
        EXPECT_TRUE(limited.at_least == free_run.at_least);
        EXPECT_TRUE(limited.sums == free_run.sums);
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, StackLimit, testing::ValuesIn(limited_runs),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
