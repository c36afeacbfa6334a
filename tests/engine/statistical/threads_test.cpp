// Statistical runs on many threads: the same tables and the same random state as the literal
// loop on one, for every way of counting (lane copies, a thread's own copy, the run's tables
// in place or shared), throws that do not divide among threads or lanes, throws of many dice
// split across threads, and automatic mode. The threads start for any work here, so that
// small runs use them all.
#include "engine_fixture.h"
#include "statistical/dice_across_threads.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"
#include "systematic/all_combinations.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"

#include "core/interrupts.h"
#include "core/job_stack.h"

#include <csignal>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

constexpr int thread_counts[] = {1, 2, 3, 7, 16};

struct Shape {
    const char* name;
    int32_t dice, faces, throws;
};

// Each shape reaches a way of counting; the comment says which, on more than one thread.
constexpr Shape shapes[] = {
    {"one die, lane copies", 1, 6, 100003},
    {"one die, own copies", 1, 1000, 50021},
    {"one die, shared table", 1, 300000, 20011},
    {"two dice, joint table", 2, 6, 100019},
    {"ten dice, joint table", 10, 6, 20023},
    {"both tables, lane copies and own copy", 3, 100, 30011},
    {"both tables, own copies", 10, 1000, 9973},
    {"both tables, own copy and shared", 2, 200000, 7001},
    {"fewer throws than threads", 5, 6, 5},
    {"fewer throws than lanes", 3, 6, 15},
    {"many dice a throw, leftovers through the lanes", 3000, 7, 37},
    {"many dice a throw, leftovers of each range through the lanes", 3000, 7, 48},
    {"no throws", 2, 6, 0},
};

RandomSource seeded(uint32_t first, uint32_t second) {
    RandomSource source;
    seed(source, first, second);
    return source;
}

// The tables and state after one batch on `threads` threads.
struct RunOutcome {
    std::vector<int32_t> at_least, sums;
    RandomSource random;
};

RunOutcome threaded_run(const Shape& shape, int threads, RandomSource start) {
    EngineFixture e(Mode::statistical, shape.dice, shape.faces, start, threads);
    e.thread_plan().reals_per_thread = 1;
    e.batch({1, shape.throws});
    return {e.at_least_counts(), e.sum_counts(), e.random};
}

RunOutcome literal_run(const Shape& shape, RandomSource start) {
    EngineFixture e(Mode::statistical, shape.dice, shape.faces, start);
    e.plain_batch({1, shape.throws});
    return {e.at_least_counts(), e.sum_counts(), e.random};
}

TEST(Threads, SameTablesForAnyNumberOfThreads) {
    for (const Shape& shape : shapes) {
        const RandomSource start = seeded(2026, static_cast<uint32_t>(shape.throws));
        const RunOutcome expected = literal_run(shape, start);
        for (int threads : thread_counts) {
            const RunOutcome got = threaded_run(shape, threads, start);
            const std::string what =
                std::string(shape.name) + ", " + std::to_string(threads) + " threads";
            EXPECT_EQ(got.at_least, expected.at_least) << what;
            EXPECT_EQ(got.sums, expected.sums) << what;
            EXPECT_EQ(got.random.s1, expected.random.s1) << what;
            EXPECT_EQ(got.random.s2, expected.random.s2) << what;
        }
    }
}

// A table too large for a copy of each thread's own is counted by all the threads at once,
// with atomic increments, whichever of the two tables it is: two dice of 131100 faces have
// 262199 sums, the shared table, beside the 131100 highest dice in each thread's own copy.
// Throws enough for plain increments to collide many times over, on as many threads as the
// processors run at once; every throw must be counted, as on one thread.
TEST(Threads, ASharedTableCountsEveryThrow) {
    const Shape shape{"two dice, own copy and shared sums", 2, 131100, 20000000};
    const RandomSource start = seeded(11, 12);
    const RunOutcome one = threaded_run(shape, 1, start);
    for (int threads : {2, 7, 16}) {
        const RunOutcome got = threaded_run(shape, threads, start);
        EXPECT_EQ(got.at_least, one.at_least) << threads << " threads";
        EXPECT_TRUE(got.sums == one.sums) << threads << " threads: sums lost";
    }
}

// Three throws of four million dice: each throw's dice are split across the threads, since a
// thread a throw would leave most of them idle.
TEST(Threads, FewThrowsOfManyDiceSplitTheirDice) {
    const Shape shape{"three throws of four million dice", 4000037, 6, 3};
    const RandomSource start = seeded(7, 8);
    const RunOutcome expected = literal_run(shape, start);
    for (int threads : {2, 7, 16}) {
        const RunOutcome got = threaded_run(shape, threads, start);
        EXPECT_EQ(got.at_least, expected.at_least) << threads << " threads";
        EXPECT_EQ(got.sums, expected.sums) << threads << " threads";
        EXPECT_EQ(got.random.s1, expected.random.s1) << threads << " threads";
        EXPECT_EQ(got.random.s2, expected.random.s2) << threads << " threads";
    }
}

// An interrupt while the dice of a throw are split across the threads leaves the throw
// unfinished, its pieces half made or not begun: the first look after the throw's jobs ends
// the run, before the throw is counted. Here the interrupt (a termination, which ends by its
// signal) is there before the first throw of three, on two threads.
void split_dice_after_an_interrupt() {
    const int32_t dice = 4000037;
    EngineFixture e(Mode::statistical, dice, 6, seeded(7, 8), 2);
    e.thread_plan().reals_per_thread = 1;
    const RunCounts t{e.tallies().highest_die_counts, e.tallies().sum_counts.span()};
    tumbril::core::pending_interrupt = SIGTERM;
    dice_across_threads({e.random, 3, dice, 6.0, &best_lane_path(lane_paths())}, t, 2, e.threads());
}

TEST(ThreadsDeathTest, AnInterruptDuringSplitDiceEndsTheRunBeforeTheThrowIsCounted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(split_dice_after_an_interrupt(), testing::KilledBySignal(SIGTERM), "");
}

// Automatic mode: the batches go on from the random state the threads left, the counts keep
// growing, and the console shows the same progress lines.
TEST(Threads, AutomaticModeIsTheSameOnEveryNumberOfThreads) {
    struct Outcome {
        std::vector<int32_t> at_least, sums;
        std::vector<double> probabilities;
        EngineResult found;
        std::string console;
    };
    auto automatic_run = [](int threads) {
        EngineFixture e(Mode::statistical, 3, 6, seeded(99, 100), threads, true);
        e.thread_plan().reals_per_thread = 1;
        e.thread_plan().table_entries_per_thread = 1;  // the pass after each batch too
        const EngineResult found = e.run_whole();
        return Outcome{e.at_least_counts(), e.sum_counts(), e.sum_probabilities(), found,
                       e.console.take()};
    };
    const Outcome one = automatic_run(1);
    ASSERT_NE(one.console.find(">> Iterazione     3"), std::string::npos) << one.console;
    for (int threads : {2, 3, 7, 16}) {
        const Outcome many = automatic_run(threads);
        EXPECT_EQ(many.at_least, one.at_least) << threads;
        EXPECT_EQ(many.sums, one.sums) << threads;
        EXPECT_EQ(many.probabilities, one.probabilities) << threads;
        EXPECT_EQ(many.found.smallest_sum_probability, one.found.smallest_sum_probability);
        EXPECT_EQ(many.found.smallest_at_least_probability,
                  one.found.smallest_at_least_probability);
        EXPECT_EQ(many.console, one.console) << threads;
    }
}

// Memory that cannot hold a thread's stack or copies means fewer threads, never a failure:
// with nothing left in the budget one thread counts; with room for three threads' copies but
// no stack, the jobs of threads that could not start run on the calling thread; with room for
// three stacks and two threads' copies, the threads started beyond those two count nothing.
TEST(Threads, WhatTheBudgetCannotHoldIsAThreadLess) {
    const Shape shape{"two dice", 2, 6, 100003};
    const RandomSource start = seeded(5, 6);
    const RunOutcome expected = literal_run(shape, start);
    constexpr uint64_t lane_copies_bytes = 2 * most_lanes * lane_copy_limit * sizeof(int32_t);
    struct Case {
        uint64_t room;
        size_t counting;  // the threads whose copies were had
    };
    for (const Case c : {Case{0, 1}, Case{3 * 32 * 1024, 1},
                         Case{3 * job_stack_bytes + 2 * lane_copies_bytes + 1024, 2}}) {
        const uint64_t room = c.room;
        EngineFixture e(Mode::statistical, shape.dice, shape.faces, start, 16);
        e.thread_plan().reals_per_thread = 1;
        e.budget.allowance = e.budget.allocated + room;
        e.batch({1, shape.throws});
        EXPECT_EQ(e.at_least_counts(), expected.at_least) << room;
        EXPECT_EQ(e.sum_counts(), expected.sums) << room;
        EXPECT_EQ(e.random.s1, expected.random.s1) << room;
        EXPECT_LE(e.budget.allocated, *e.budget.allowance + 32 * 1024) << room;
        const auto with_copies =
            std::count_if(e.threads().scratch.begin(), e.threads().scratch.end(),
                          [](const ThreadScratch& s) { return s.lane_copies.size() > 0; });
        EXPECT_EQ(static_cast<size_t>(with_copies), c.counting) << room;
    }
}

// A batch never uses more threads than its work pays for: the threshold keeps
// small runs on one thread, whatever the limit. Seen from outside as the same results.
TEST(Threads, SmallRunsKeepTheirResultsUnderTheDefaultThreshold) {
    const Shape shape{"two dice", 2, 6, 100000};
    const RandomSource start = seeded(3, 4);
    const RunOutcome expected = literal_run(shape, start);
    EngineFixture e(Mode::statistical, 2, 6, start, 64);
    e.batch({1, shape.throws});
    EXPECT_EQ(e.at_least_counts(), expected.at_least);
    EXPECT_EQ(e.sum_counts(), expected.sums);
    EXPECT_LE(e.threads().scratch.size(), 1u) << "one thread's scratch for a small run";
}

}  // namespace
