// The run's threads and what each counts into: started once, on first need, and kept from one
// batch to the next, with the plan that says how many the work pays for.
#ifndef TUMBRIL_ENGINE_RUN_THREADS_H
#define TUMBRIL_ENGINE_RUN_THREADS_H

#include "core/run_arrays.h"
#include "core/workers.h"
#include "threads/thread_plan.h"

#include <vector>

namespace tumbril::engine {

// What one thread of a statistical run counts into besides the run's tables: allocated on
// first use out of the run's budget, all zeros between batches.
struct ThreadScratch {
    core::RunArray<int32_t> lane_copies;  // each lane's own copy of small tables
    core::RunArray<int32_t> own_counts;   // the thread's own copy of larger ones
};

// The threads' stacks and copies come out of `budget`.
struct RunThreads {
    RunThreads(core::MemoryBudget& run_budget, ThreadPlan thread_plan)
        : budget(run_budget), plan(thread_plan), workers(run_budget) {}
    core::MemoryBudget& budget;
    ThreadPlan plan;  // the results are the same for every plan
    core::Workers workers;
    std::vector<ThreadScratch> scratch;  // one per thread used so far
};

}  // namespace tumbril::engine

#endif
