// Jobs on threads of their own, for work whose results do not depend on how it is split. A
// worker only computes: it allocates nothing, writes to no destination, and on an interrupt
// it returns; the calling thread then reports.
#ifndef TUMBRIL_CORE_WORKERS_H
#define TUMBRIL_CORE_WORKERS_H

#include "core/job_stack.h"
#include "core/run_arrays.h"

namespace tumbril::core {

// Runs job(argument, i) for every i in 0 .. count - 1: job 0 on the calling thread, the others
// on threads of their own where one can be started (a small stack each, weighed against the
// budget); a job whose thread cannot be started runs on the calling thread afterwards. The
// calling thread runs its jobs on `stack`, so that no job depends on the size of the process's
// own stack. Returns when every job has returned. The threads inherit the calling thread's
// signal mask, with the interrupt signals blocked (core/interrupts.h).
void run_jobs(int count, void (*job)(void* argument, int index), void* argument,
              MemoryBudget& budget, JobStack& stack);

}  // namespace tumbril::core

#endif
