// A stack of the program's own for the shares of the work that run on the calling thread. The
// process's own stack is only as large as its limit (20 KiB under `ulimit -s 20`), while the
// kernels of a share need more; the workers' stacks are set when they start, this one is the
// calling thread's equal.
#ifndef TUMBRIL_CORE_JOB_STACK_H
#define TUMBRIL_CORE_JOB_STACK_H

#include "core/run_arrays.h"

#include <memory>

namespace tumbril::core {

// The bytes of a share's stack, the workers' and the calling thread's alike: a share's frames
// are a few kernels deep; the sanitizers' frames are larger.
inline constexpr size_t job_stack_bytes = size_t{512} << 10;

// Made on first use out of the budget and kept while its owner lives; empty until then.
class JobStack {
public:
    // Runs body(context) on this stack, on the calling thread, and returns when it returns.
    // Where the stack cannot be had (no memory left in the budget or the system), body runs
    // on the thread's own stack instead.
    void run(void (*body)(void* context), void* context, MemoryBudget& budget);

private:
    struct Unmap {
        void operator()(char* memory) const;
    };
    std::unique_ptr<char, Unmap> memory_;  // a guard page, then the stack
};

}  // namespace tumbril::core

#endif
