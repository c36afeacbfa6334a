// Worker threads: started through the system's own call, so that a thread that cannot be had
// costs a worker, never the run.
#include "core/workers.h"

#include "core/interrupts.h"

#include <csignal>
#include <pthread.h>
#include <vector>

namespace tumbril::core {

namespace {

// The workers' frames are a few kernels deep; the sanitizers' frames are larger.
constexpr size_t worker_stack_bytes = size_t{512} << 10;

struct Start {
    void (*job)(void*, int);
    void* argument;
    int index;
};

extern "C" void* run_start(void* start) {
    const Start& s = *static_cast<const Start*>(start);
    s.job(s.argument, s.index);
    return nullptr;
}

// Blocks the console's interrupt signals in the threads started while it lives, so that the
// handler runs on the calling thread and cuts its waits short.
struct InterruptsStayHere {
    sigset_t old_mask;
    InterruptsStayHere() {
        sigset_t mask;
        sigemptyset(&mask);
        add_interrupt_signals(mask);
        pthread_sigmask(SIG_BLOCK, &mask, &old_mask);
    }
    ~InterruptsStayHere() { pthread_sigmask(SIG_SETMASK, &old_mask, nullptr); }
};

}  // namespace

void run_jobs(int count, void (*job)(void* argument, int index), void* argument,
              MemoryBudget& budget) {
    if (count <= 1) {
        if (count == 1) job(argument, 0);
        return;
    }
    std::vector<Start> starts(static_cast<size_t>(count));
    std::vector<pthread_t> threads(static_cast<size_t>(count));
    std::vector<bool> started(static_cast<size_t>(count), false);
    uint64_t reserved = 0;
    {
        InterruptsStayHere interrupts;
        pthread_attr_t attributes;
        const bool initialised = pthread_attr_init(&attributes) == 0;
        const bool have_attributes =
            initialised && pthread_attr_setstacksize(&attributes, worker_stack_bytes) == 0;
        for (int i = 1; i < count && have_attributes; ++i) {
            if (!memory_within_reach(budget, worker_stack_bytes)) break;
            starts[static_cast<size_t>(i)] = {job, argument, i};
            if (pthread_create(&threads[static_cast<size_t>(i)], &attributes, run_start,
                               &starts[static_cast<size_t>(i)]) != 0)
                break;
            started[static_cast<size_t>(i)] = true;
            budget.allocated += worker_stack_bytes;
            reserved += worker_stack_bytes;
        }
        if (initialised) pthread_attr_destroy(&attributes);
    }
    job(argument, 0);
    for (int i = 1; i < count; ++i)
        if (!started[static_cast<size_t>(i)]) job(argument, i);
    for (int i = 1; i < count; ++i)
        if (started[static_cast<size_t>(i)]) pthread_join(threads[static_cast<size_t>(i)], nullptr);
    budget.allocated -= reserved;
}

}  // namespace tumbril::core
