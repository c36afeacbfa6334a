// The threads of a run, for work whose results do not depend on how it is split: started
// once, when the run first has work for them, kept waiting between jobs, and joined when the
// run ends. A worker only computes: it allocates nothing, writes to no destination, and on an
// interrupt it returns; the calling thread then reports.
#ifndef TUMBRIL_CORE_WORKERS_H
#define TUMBRIL_CORE_WORKERS_H

#include "core/job_stack.h"
#include "core/run_arrays.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tumbril::core {

class Workers {
public:
    // No thread yet; their stacks come out of `budget`, which outlives the workers.
    explicit Workers(MemoryBudget& budget);
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    // Joins the threads and gives their stacks back to the budget.
    ~Workers();

    // Threads for `wanted` jobs at once, the calling thread included: those missing are
    // started (a small stack each, weighed against the budget) where the budget and the
    // system let them; the one place the run's threads start. They inherit the calling
    // thread's signal mask, with the interrupt signals blocked (core/interrupts.h). Returns
    // how many jobs can run at once, 1 to `wanted` (1 for 0 or less).
    int reserve(int wanted);

    // Runs job(i) for every i in 0 .. count - 1: job 0 on the calling thread, on the job stack
    // (core/job_stack.h), job i on thread i, all at once; jobs beyond the threads reserve
    // started run on the calling thread after job 0, one after another, so none may wait for
    // another (run_at_once is for jobs that do). Returns when every job has returned.
    template <typename Job>
    void run(int count, const Job& job) {
        run_erased(count, {&job, [](const void* j, int i) { (*static_cast<const Job*>(j))(i); }});
    }
    // The same for jobs that wait for each other, and so must all run at once, each on a
    // thread of its own: `count` jobs beyond the threads reserve started, the calling thread
    // included, are a fault of the program, which ends the process with a message
    // (core/program_fault.h) in every build.
    template <typename Job>
    void run_at_once(int count, const Job& job) {
        require_threads_for(count);
        run(count, job);
    }

private:
    // A job with its type put aside, for the threads' one shared slot.
    struct ErasedJob {
        const void* job;
        void (*call)(const void* job, int index);
    };
    struct Shared;
    struct Thread;

    void run_erased(int count, ErasedJob job);
    void require_threads_for(int count) const;
    static void* thread_main(void* thread);

    MemoryBudget& budget_;
    JobStack stack_;
    std::unique_ptr<Shared> shared_;
    std::vector<std::unique_ptr<Thread>> threads_;
};

}  // namespace tumbril::core

#endif
