// The run's threads: started once and kept, every job of a hand-out run once and all at once,
// their stacks weighed against the budget and given back when the threads end.
#include "core/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <set>
#include <vector>

using namespace tumbril::core;

namespace {

// Each index runs once per hand-out, on a thread of its own, and the same threads take every
// hand-out: nothing is started after the first.
TEST(Workers, EveryJobOnceOnTheSameThreadsEveryTime) {
    MemoryBudget budget = unlimited_memory_budget();
    Workers workers(budget);
    ASSERT_EQ(workers.reserve(4), 4);
    std::vector<pthread_t> first(4);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> runs(4, 0);
        std::vector<pthread_t> seen(4);
        workers.run(4, [&](int i) {
            ++runs[static_cast<size_t>(i)];
            seen[static_cast<size_t>(i)] = pthread_self();
        });
        EXPECT_EQ(runs, (std::vector<int>{1, 1, 1, 1})) << round;
        EXPECT_TRUE(pthread_equal(seen[0], pthread_self())) << "job 0 is the caller's";
        if (round == 0) first = seen;
        for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(pthread_equal(seen[i], first[i])) << i;
    }
    std::vector<int> fewer(4, 0);
    workers.run(2, [&](int i) { ++fewer[static_cast<size_t>(i)]; });
    EXPECT_EQ(fewer, (std::vector<int>{1, 1, 0, 0})) << "a hand-out to fewer jobs";
    EXPECT_EQ(workers.reserve(3), 3) << "no more than asked for";
}

// The jobs of one hand-out run at once, so one may wait for the others.
TEST(Workers, TheJobsOfAHandOutRunAtOnce) {
    MemoryBudget budget = unlimited_memory_budget();
    Workers workers(budget);
    const int count = workers.reserve(5);
    ASSERT_EQ(count, 5);
    std::atomic<int> arrived{0};
    workers.run(count, [&](int) {
        arrived.fetch_add(1);
        while (arrived.load() < count) {
        }
    });
    EXPECT_EQ(arrived.load(), count);
}

// Each thread's stack comes out of the budget while the thread lives; a budget with room for
// one stack gives one thread besides the caller; the stacks come back when the threads end.
TEST(Workers, StacksAreWeighedAndGivenBack) {
    MemoryBudget budget{3 * job_stack_bytes / 2, 0};
    {
        Workers workers(budget);
        EXPECT_EQ(workers.reserve(0), 1);
        EXPECT_EQ(budget.allocated, 0u) << "nothing until there is work for a thread";
        EXPECT_EQ(workers.reserve(8), 2);
        EXPECT_EQ(budget.allocated, job_stack_bytes);
        int sum = 0;
        workers.run(2, [&](int i) {
            if (i == 1) sum += 10;
        });
        EXPECT_EQ(sum, 10);
    }
    EXPECT_EQ(budget.allocated, 0u);
}

}  // namespace
