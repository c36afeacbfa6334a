// The run's threads: each thread's stack comes out of the memory budget, a job whose thread
// the budget cannot hold runs on the calling thread, and the stacks go back to the budget once
// the threads have ended, so that the next threads may have them again. Started once and
// kept: every job of a hand-out runs once, all at once, on the same threads every time; jobs
// that must run at once never outnumber the threads.
#include "core/workers.h"
#include "core/job_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <unistd.h>
#include <vector>

using namespace tumbril::core;

namespace {

// How many threads ran `count` jobs under the budget, the workers made for them and ended;
// every job ran once. A thread is told by the system's number, never that of another thread
// alive in the same run, unlike a thread library's handle, which a thread started later may
// reuse.
size_t threads_for_jobs(int count, MemoryBudget& budget) {
    std::vector<pid_t> threads(static_cast<size_t>(count), 0);
    {
        Workers workers(budget);
        workers.reserve(count);
        workers.run(count, [&](int index) { threads[static_cast<size_t>(index)] = gettid(); });
    }
    EXPECT_EQ(std::count(threads.begin(), threads.end(), 0), 0) << "a job that did not run";
    EXPECT_EQ(threads[0], gettid()) << "job 0 is the calling thread's";
    std::sort(threads.begin(), threads.end());
    return static_cast<size_t>(std::unique(threads.begin(), threads.end()) - threads.begin());
}

TEST(Workers, EachThreadsStackIsWeighedAgainstTheBudgetAndGivenBack) {
    struct Case {
        uint64_t room;  // what the budget has left
        int jobs;
        size_t threads;
    };
    const Case cases[] = {
        {~uint64_t{0}, 4, 4},
        {~uint64_t{0}, 1, 1},
        {0, 4, 1},  // no stack at all: every job on the calling thread
        {job_stack_bytes - 1, 4, 1},
        {2 * job_stack_bytes, 4, 3},  // two stacks: two threads beside the calling one
        {2 * job_stack_bytes + 4096, 4, 3},
        {3 * job_stack_bytes, 3, 3},
    };
    for (const Case& c : cases) {
        const uint64_t already = 5 * job_stack_bytes;  // the run's arrays
        MemoryBudget budget{c.room == ~uint64_t{0} ? c.room : already + c.room, already};
        // Twice over: what the first jobs' threads took is there again for the next ones.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(threads_for_jobs(c.jobs, budget), c.threads)
                << c.jobs << " jobs, room " << c.room << ", round " << round;
            EXPECT_EQ(budget.allocated, already) << c.jobs << " jobs, room " << c.room;
        }
    }
}

// Each index runs once per hand-out, on a thread of its own, and the same threads take every
// hand-out: nothing is started after the first.
TEST(Workers, EveryJobOnceOnTheSameThreadsEveryTime) {
    MemoryBudget budget = unlimited_memory_budget();
    Workers workers(budget);
    ASSERT_EQ(workers.reserve(4), 4);
    std::vector<pid_t> first(4);
    for (int round = 0; round < 50; ++round) {
        std::vector<int> runs(4, 0);
        std::vector<pid_t> seen(4);
        workers.run(4, [&](int i) {
            ++runs[static_cast<size_t>(i)];
            seen[static_cast<size_t>(i)] = gettid();
        });
        EXPECT_EQ(runs, (std::vector<int>{1, 1, 1, 1})) << round;
        EXPECT_EQ(seen[0], gettid()) << "job 0 is the caller's";
        if (round == 0) first = seen;
        EXPECT_EQ(seen, first) << round;
    }
    std::vector<int> fewer(4, 0);
    workers.run(2, [&](int i) { ++fewer[static_cast<size_t>(i)]; });
    EXPECT_EQ(fewer, (std::vector<int>{1, 1, 0, 0})) << "a hand-out to fewer jobs";
    EXPECT_EQ(workers.reserve(3), 3) << "no more than asked for";
}

// Threads started after some hand-outs answer only the hand-outs that follow: the calling
// thread then waits for every job of each, however many threads each round adds.
TEST(Workers, ThreadsAddedLaterAnswerOnlyWhatFollows) {
    MemoryBudget budget = unlimited_memory_budget();
    Workers workers(budget);
    for (int wanted = 1; wanted <= 6; ++wanted) {
        const int count = workers.reserve(wanted);
        ASSERT_EQ(count, wanted);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> done(static_cast<size_t>(count));
            workers.run(count, [&](int i) {
                std::atomic<int> spin{0};  // later jobs take longer
                while (spin.fetch_add(1, std::memory_order_relaxed) < 20000 * i) {
                }
                done[static_cast<size_t>(i)].store(1);
            });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(done[static_cast<size_t>(i)].load(), 1)
                    << "job " << i << " of " << count << " not done on return, round " << round;
        }
    }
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

// Jobs that wait for each other run at once on the threads reserved; more of them than the
// threads could not all run at once, and the first would wait for good: a fault of the
// program, which ends with a message, in a release build as in a debug one. Here the budget
// holds one stack, so four jobs asked for get two threads.
TEST(WorkersDeathTest, JobsAtOnceBeyondTheThreadsReservedEndWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MemoryBudget budget{3 * job_stack_bytes / 2, 0};
    Workers workers(budget);
    ASSERT_EQ(workers.reserve(4), 2);
    std::atomic<int> arrived{0};
    workers.run_at_once(2, [&](int) {
        arrived.fetch_add(1);
        while (arrived.load() < 2) {
        }
    });
    EXPECT_EQ(arrived.load(), 2);
    // Under user-mode emulation the emulator adds a line of its own on the abort.
    EXPECT_DEATH(workers.run_at_once(3, [](int) {}),
                 "^tumbrilcoxast: more jobs to run at once than the workers have threads\n"
                 "(qemu: [^\n]*\n)?$");
    std::vector<int> ran(3, 0);
    workers.run(3, [&](int i) { ++ran[static_cast<size_t>(i)]; });
    EXPECT_EQ(ran, (std::vector<int>{1, 1, 1})) << "jobs that need not run at once still run";
}

// Threads start only once there is work for them, and their stacks stay taken while they
// live.
TEST(Workers, StacksAreTakenOnlyForThreadsAsked) {
    MemoryBudget budget{3 * job_stack_bytes / 2, 0};
    {
        Workers workers(budget);
        EXPECT_EQ(workers.reserve(0), 1);
        EXPECT_EQ(budget.allocated, 0u) << "nothing until there is work for a thread";
        EXPECT_EQ(workers.reserve(8), 2);
        EXPECT_EQ(budget.allocated, job_stack_bytes);
        std::vector<pid_t> ran(3, 0);
        workers.run(3, [&](int i) { ran[static_cast<size_t>(i)] = gettid(); });
        EXPECT_NE(ran[1], gettid());
        EXPECT_EQ(ran[2], gettid()) << "the job without a thread runs on the caller";
        EXPECT_EQ(budget.allocated, job_stack_bytes);
    }
    EXPECT_EQ(budget.allocated, 0u);
}

}  // namespace
