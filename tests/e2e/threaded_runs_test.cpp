// Whole runs of the instrumented program (AddressSanitizer with UndefinedBehaviorSanitizer, or
// ThreadSanitizer) on several threads, against the release build: runs large enough for the
// threads, to their end, and one that an interrupt cuts while its threads throw. Each must
// give the release program's console, report, exit status and results files byte for byte;
// any report of a sanitizer fails it as well (program_run.cpp).
#include "core/processors.h"
#include "program_run.h"
#include "program_texts.h"
#include "program_threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

namespace {

struct Outcome {
    ProgramRun run;
    std::string at_least, sums;
    bool threads_seen = false;
};

bool threads_can_start() { return tumbril::core::usable_processors() >= 2; }

// The program, or the release build when `program` is given, on `input` in a folder of its
// own; with `signal_number`, sent once its threads have been seen (on one processor, a fifth
// of a second after the last answer).
Outcome run_whole(const std::string& input, const std::string& program, int signal_number = 0) {
    // An instrumented build's runtime may keep a thread of its own from the start.
    const int before_the_work = threads_before_the_work(program);
    bool threads_seen = false;
    RunOptions options;
    options.program = program;
    options.timeout_ms = 120000;
    if (threads_can_start()) {
        options.inspect_after = faces_prompt;
        options.inspect = [&](pid_t pid) { threads_seen = saw_threads(pid, before_the_work); };
    }
    if (signal_number != 0) {
        options.keep_input_open = true;
        options.signal_number = signal_number;
        options.signal_after = faces_prompt;
        options.signal_delay_ms = threads_can_start() ? 0 : 200;
    }
    RunWithFiles whole = run_with_files(input, std::move(options));
    return {std::move(whole.run), std::move(whole.at_least), std::move(whole.sums), threads_seen};
}

void expect_same_bytes(const Outcome& got, const Outcome& release) {
    EXPECT_FALSE(got.run.timed_out);
    EXPECT_EQ(got.run.term_signal, release.run.term_signal);
    EXPECT_EQ(got.run.exit_status, release.run.exit_status);
    EXPECT_EQ(got.run.err, release.run.err);
    EXPECT_TRUE(got.run.out == release.run.out) << "the console differs from the release build's";
    EXPECT_TRUE(got.at_least == release.at_least) << "results.txt differs";
    EXPECT_TRUE(got.sums == release.sums) << "sum_results.txt differs";
}

// Threads start only where the work pays for them and there are processors for them.
void expect_threads(const Outcome& got) {
    if (!threads_can_start()) {
        std::printf("[ one processor ] the run stays on one thread here\n");
        return;
    }
    EXPECT_TRUE(got.threads_seen) << "the run never had a second thread";
}

struct WholeRun {
    const char* name;
    std::string input;
};

void PrintTo(const WholeRun& run, std::ostream* os) { *os << run.name; }

// Every batch here has work for a second thread (the engine starts one for
// every 2^21 reals) and ends within seconds under either sanitizer; the comments say which way
// of counting each takes on more than one thread.
const WholeRun whole_runs[] = {
    {"TwoDiceFixed", "0\n2026\n20000000\n2\n6\n"},               // one table by highest die and sum
    {"OneDieOf1000FacesFixed", "0\nseme\n20000000\n1\n1000\n"},  // the sums alone, a thread's copy
    {"ThreeDiceOf100FacesFixed",
     "0\n77\n10000000\n3\n100\n"},                             // both: lane copies, a thread's copy
    {"ManyDiceAThrowFixed", "0\n5\n10000\n3000\n7\n"},         // extremes of 3000 dice at once
    {"DiceOfOneThrowAcrossThreads", "0\n8\n1\n4194304\n1\n"},  // the threads share a throw's dice
    // 133 batches of 4.2 * 10^6 reals until settled, the threads' copies kept between batches.
    {"Automatic", "0\n14\n0\n420\n14\n"},
};

class ThreadedRuns : public testing::TestWithParam<WholeRun> {};

TEST_P(ThreadedRuns, GiveTheReleaseBuildsBytes) {
    const Outcome release = run_whole(GetParam().input, RELEASE_BINARY);
    ASSERT_EQ(release.run.exit_status, 0) << release.run.err;
    const Outcome got = run_whole(GetParam().input, "");
    expect_same_bytes(got, release);
    expect_threads(got);
}

INSTANTIATE_TEST_SUITE_P(WholeRuns, ThreadedRuns, testing::ValuesIn(whole_runs),
                         [](const auto& test) { return std::string(test.param.name); });

// Ten billion reals, cut short by Ctrl+C while the threads throw: the report and end of the
// interrupt, the answers on the console, the files with their header lines alone.
TEST(ThreadedRunInterrupted, GivesTheReleaseBuildsBytes) {
    const std::string input = "0\n\n2147483647\n5\n6\n";
    const Outcome release = run_whole(input, RELEASE_BINARY, SIGINT);
    ASSERT_EQ(release.run.term_signal, SIGINT) << release.run.err;
    const Outcome got = run_whole(input, "", SIGINT);
    expect_same_bytes(got, release);
    EXPECT_EQ(got.run.out, statistical_dialogue);
    EXPECT_EQ(got.at_least, at_least_header);
    EXPECT_EQ(got.sums, sum_header);
    expect_threads(got);
}

}  // namespace
