// The thread planner's decisions: which runs ask for the processors, how a batch of throws is
// cut (across its throws or across each throw's dice), how many threads a pass and the pieces
// of the work get, and what a thread whose scratch the budget cannot hold costs. The results
// are the same for any of them (tests/engine/statistical/threads_test.cpp); these pin the
// speed's choices, each weighed in reals, never in throws.
#include "threads/thread_plan.h"

#include "core/processors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tumbril::engine;

namespace {

RunSettings statistical(int32_t throws, int32_t dice, int32_t faces, bool automatic = false) {
    RunSettings s;
    s.mode = Mode::statistical;
    s.dice_count = dice;
    s.face_count = faces;
    s.auto_trials = automatic;
    s.trial_count = automatic ? batch_size : throws;
    return s;
}

const char* cut_name(ThrowsCut cut) {
    return cut == ThrowsCut::across_dice ? "across the dice" : "across the throws";
}

// Only a run with work for a second thread in some batch has more than one: its throws' reals,
// or in automatic mode the entries of the tables its pass goes over after every batch.
TEST(ThreadPlan, OnlyRunsWithWorkForASecondThreadAskForTheProcessors) {
    struct Case {
        const char* name;
        RunSettings settings;
        bool more;
    };
    RunSettings systematic = statistical(0, 9, 6);
    systematic.mode = Mode::systematic;
    systematic.trial_count = 10077696;
    const Case cases[] = {
        {"systematic mode", systematic, false},
        {"10^5 throws of two dice", statistical(100000, 2, 6), false},
        {"one real short of two threads' work", statistical(2097151, 2, 6), false},
        {"two threads' work in reals", statistical(2097152, 2, 6), true},
        {"twelve throws of 2 * 10^8 dice", statistical(12, 200000000, 1), true},
        {"automatic mode, two dice", statistical(0, 2, 6, true), false},
        {"automatic mode, batches of 420 dice", statistical(0, 420, 6, true), true},
        {"automatic mode, 1.2 * 10^6 entries", statistical(0, 1, 600000, true), false},
        {"automatic mode, tables of two passes' threads", statistical(0, 1, 640000, true), true},
    };
    const int processors = tumbril::core::usable_processors();
    for (const Case& c : cases)
        EXPECT_EQ(plan_threads(c.settings).limit, c.more ? processors : 1) << c.name;
}

// Few throws of many dice are cut across each throw's dice; the rest across the throws, as
// many threads as their reals pay for, within the limit. Weighed in reals on the busiest
// thread, with a hand-out per throw against one for the batch.
TEST(ThreadPlan, ABatchIsCutWhereItsBusiestThreadHasTheLeastWork) {
    struct Case {
        int64_t throws;
        int32_t dice;
        int limit;
        ThrowsCut cut;
        int threads;
    };
    const Case cases[] = {
        {2147483647, 5, 8, ThrowsCut::across_throws, 8},
        {100000, 2, 8, ThrowsCut::across_throws, 1},     // 2 * 10^5 reals: one thread
        {3000000, 2, 8, ThrowsCut::across_throws, 2},    // 6 * 10^6 reals: two threads' work
        {1000, 100000, 8, ThrowsCut::across_throws, 8},  // 10^8 reals, a throw is no thread's
        {12, 200000000, 8, ThrowsCut::across_dice, 8},
        {3, 100000000, 8, ThrowsCut::across_dice, 8},
        {3, 100000000, 1, ThrowsCut::across_throws, 1},  // the limit holds
        {3, 8388608, 64, ThrowsCut::across_dice, 4},     // a thread for 2^21 of each throw's
        // Each throw's dice pay for four threads only: eight a share of the throws end
        // sooner.
        {100, 10000000, 8, ThrowsCut::across_throws, 8},
        {1, 1, 8, ThrowsCut::across_throws, 1},
    };
    for (const Case& c : cases) {
        const ThrowsSplit split = split_throws({.limit = c.limit}, c.throws, c.dice);
        const std::string what = std::to_string(c.throws) + " throws of " + std::to_string(c.dice) +
                                 " dice, limit " + std::to_string(c.limit);
        EXPECT_STREQ(cut_name(split.cut), cut_name(c.cut)) << what;
        EXPECT_EQ(split.threads, c.threads) << what;
    }
    // Tests lower the threshold, so that small batches take every thread.
    const ThrowsSplit lowered = split_throws({.limit = 7, .reals_per_thread = 1}, 5, 2);
    EXPECT_STREQ(cut_name(lowered.cut), cut_name(ThrowsCut::across_throws));
    EXPECT_EQ(lowered.threads, 7);
}

TEST(ThreadPlan, APassTakesAThreadForEveryTablesWorthOfEntries) {
    const ThreadPlan plan{.limit = 8};
    EXPECT_EQ(pass_threads(plan, 0), 1);
    EXPECT_EQ(pass_threads(plan, 2 * default_table_entries_per_thread - 1), 1);
    EXPECT_EQ(pass_threads(plan, 2 * default_table_entries_per_thread), 2);
    EXPECT_EQ(pass_threads(plan, 100 * default_table_entries_per_thread), 8);
    EXPECT_EQ(pass_threads({.limit = 1}, 100 * default_table_entries_per_thread), 1);
    EXPECT_EQ(pass_threads({.limit = 3, .table_entries_per_thread = 1}, 17), 3);
}

// A few pieces a thread, none smaller than a 32nd of a thread's least work, and no more than
// there are units to cut.
TEST(ThreadPlan, PiecesAreAFewAThreadAndNoneTooSmall) {
    const ThreadPlan plan{.limit = 8};
    EXPECT_EQ(pieces_for(plan, 1000000000, 2, 1), 1);
    EXPECT_EQ(pieces_for(plan, 1000000000, 2, 8), 8 * pieces_per_thread);
    EXPECT_EQ(pieces_for(plan, 12, 200000000, 8), 12);  // no more pieces than throws
    // 65536 reals a piece at least: 2^20 reals are 16 pieces, at least one a thread.
    EXPECT_EQ(pieces_for(plan, int64_t{1} << 19, 2, 8), 16);
    EXPECT_EQ(pieces_for(plan, 1000, 2, 8), 8);
    EXPECT_EQ(pieces_for({.limit = 8, .reals_per_thread = 1}, 1000, 2, 8), 256);
}

// Threads count in order, each with its scratch: the first whose scratch cannot be had ends
// the count, a thread less, and those after it are not asked; the first thread counts
// whatever the budget says, with the least it needs taken beyond the budget.
TEST(ThreadPlan, AThreadWhoseScratchCannotBeHadIsAThreadLess) {
    struct Case {
        const char* name;
        std::vector<bool> within;  // whether each thread's scratch can be had, one a thread
        int threads;
        int asked;  // the threads whose scratch was looked for
        bool beyond_budget;
    };
    const Case cases[] = {
        {"every scratch", {true, true, true, true}, 4, 4, false},
        {"one thread, its scratch", {true}, 1, 1, false},
        {"the third thread's cannot", {true, true, false, true}, 2, 3, false},
        {"the last thread's cannot", {true, true, true, false}, 3, 4, false},
        {"the second thread's cannot", {true, false, true, true}, 1, 2, false},
        {"the first thread's cannot", {false, true, true, true}, 1, 1, true},
        {"one thread, no scratch", {false}, 1, 1, true},
    };
    for (const Case& c : cases) {
        int asked = 0, beyond = 0;
        const int threads = threads_with_scratch(
            static_cast<int>(c.within.size()),
            [&](int thread) {
                EXPECT_EQ(thread, asked) << c.name << ": in order";
                ++asked;
                return static_cast<bool>(c.within[static_cast<size_t>(thread)]);
            },
            [&] { ++beyond; });
        EXPECT_EQ(threads, c.threads) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(beyond, c.beyond_budget ? 1 : 0) << c.name;
    }
}

}  // namespace
