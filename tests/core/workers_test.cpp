// Jobs on threads of their own: each thread's stack comes out of the memory budget, a job whose
// thread the budget cannot hold runs on the calling thread, and the stacks go back to the
// budget once the threads have ended, so that the next jobs may have them again.
#include "core/job_stack.h"
#include "core/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <unistd.h>
#include <vector>

using namespace tumbril::core;

namespace {

// The system's number of the thread that ran each job: never that of another thread alive in
// the same run, unlike a thread library's handle, which a thread started later may reuse.
void note_thread(void* threads, int index) {
    (*static_cast<std::vector<pid_t>*>(threads))[static_cast<size_t>(index)] = gettid();
}

// How many threads ran `count` jobs under the budget; every job ran once.
size_t threads_for_jobs(int count, MemoryBudget& budget, JobStack& stack) {
    std::vector<pid_t> threads(static_cast<size_t>(count), 0);
    run_jobs(count, note_thread, &threads, budget, stack);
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
        {0, 4, 1},                         // no stack at all: every job on the calling thread
        {job_stack_bytes - 1, 4, 1},
        {2 * job_stack_bytes, 4, 3},       // two stacks: two threads beside the calling one
        {2 * job_stack_bytes + 4096, 4, 3},
        {3 * job_stack_bytes, 3, 3},
    };
    for (const Case& c : cases) {
        const uint64_t already = 5 * job_stack_bytes;  // the run's arrays
        MemoryBudget budget{c.room == ~uint64_t{0} ? c.room : already + c.room, already};
        JobStack stack;
        // Twice over: what the first jobs' threads took is there again for the next ones.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(threads_for_jobs(c.jobs, budget, stack), c.threads)
                << c.jobs << " jobs, room " << c.room << ", round " << round;
            EXPECT_EQ(budget.allocated, already) << c.jobs << " jobs, room " << c.room;
        }
    }
}

}  // namespace
