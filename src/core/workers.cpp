// Worker threads: started through the system's own call, so that a thread that cannot be had
// costs a worker, never the run.
#include "core/workers.h"

#include <pthread.h>
#include <vector>

namespace tumbril::core {

namespace {

struct Start {
    void (*job)(void*, int);
    void* argument;
    int index;
};

// The thread's entry, of C linkage as the system calls it, and this file's alone.
extern "C" {
static void* run_start(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.job(s.argument, s.index);
    return nullptr;
}
}  // extern "C"

// The shares that are the calling thread's: job 0, and every job whose thread could not start.
struct CallerShares {
    int count;
    void (*job)(void*, int);
    void* argument;
    const std::vector<bool>& started;
};

void run_caller_shares(void* shares) {
    const CallerShares& c = *static_cast<const CallerShares*>(shares);
    c.job(c.argument, 0);
    for (int i = 1; i < c.count; ++i)
        if (!c.started[static_cast<size_t>(i)]) c.job(c.argument, i);
}

}  // namespace

void run_jobs(int count, void (*job)(void* argument, int index), void* argument,
              MemoryBudget& budget, JobStack& stack) {
    if (count <= 1) {
        const std::vector<bool> none;
        CallerShares shares{count, job, argument, none};
        if (count == 1) stack.run(run_caller_shares, &shares, budget);
        return;
    }
    std::vector<Start> starts(static_cast<size_t>(count));
    std::vector<pthread_t> threads(static_cast<size_t>(count));
    std::vector<bool> started(static_cast<size_t>(count), false);
    uint64_t reserved = 0;
    {
        pthread_attr_t attributes;
        const bool initialised = pthread_attr_init(&attributes) == 0;
        const bool have_attributes =
            initialised && pthread_attr_setstacksize(&attributes, job_stack_bytes) == 0;
        for (int i = 1; i < count && have_attributes; ++i) {
            if (!memory_within_reach(budget, job_stack_bytes)) break;
            starts[static_cast<size_t>(i)] = {job, argument, i};
            if (pthread_create(&threads[static_cast<size_t>(i)], &attributes, run_start,
                               &starts[static_cast<size_t>(i)]) != 0)
                break;
            started[static_cast<size_t>(i)] = true;
            budget.allocated += job_stack_bytes;
            reserved += job_stack_bytes;
        }
        if (initialised) pthread_attr_destroy(&attributes);
    }
    CallerShares shares{count, job, argument, started};
    stack.run(run_caller_shares, &shares, budget);
    for (int i = 1; i < count; ++i)
        if (started[static_cast<size_t>(i)]) pthread_join(threads[static_cast<size_t>(i)], nullptr);
    budget.allocated -= reserved;
}

}  // namespace tumbril::core
