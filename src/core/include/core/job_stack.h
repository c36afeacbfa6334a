// A stack of the program's own for the shares of the work that run on the calling thread. The
// process's own stack is only as large as its limit (20 KiB under `ulimit -s 20`), while the
// kernels of a share need more; the workers' stacks are set when they start, this one is the
// calling thread's equal.
#ifndef TUMBRIL_CORE_JOB_STACK_H
#define TUMBRIL_CORE_JOB_STACK_H

#include "core/run_arrays.h"

#include <memory>
#include <pthread.h>

namespace tumbril::core {

// The bytes of a share's stack, the workers' and the calling thread's alike: a share's frames
// are a few kernels deep; the sanitizers' frames are larger.
inline constexpr size_t job_stack_bytes = size_t{512} << 10;

// Made on first use out of the budget and kept while its owner lives; empty until then, and
// never made for a thread whose own stack has room for a share.
class JobStack {
public:
    // Runs body(context) on the calling thread and returns when it returns: on the thread's
    // own stack when that has room for job_stack_bytes below the caller (the process's stack
    // under the usual limit of 8 MiB; looked at once per thread), otherwise on this stack.
    // Where this stack cannot be had (no memory left in the budget or the system), body runs
    // on the thread's own stack all the same.
    void run(void (*body)(void* context), void* context, MemoryBudget& budget);

private:
    bool caller_has_room();

    struct Unmap {
        void operator()(char* memory) const;
    };
    std::unique_ptr<char, Unmap> memory_;  // a guard page, then the stack
    MemoryReservation reservation_;        // the stack's bytes, out of the budget
    bool looked_ = false;                  // whether the caller's room was looked at
    pthread_t looked_for_ = {};            // and for which thread
    bool caller_has_room_ = false;
};

}  // namespace tumbril::core

#endif
