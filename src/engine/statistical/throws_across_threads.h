// A statistical run's throws cut into pieces for the threads. Internal to the engine.
#ifndef TUMBRIL_ENGINE_THROWS_ACROSS_THREADS_H
#define TUMBRIL_ENGINE_THROWS_ACROSS_THREADS_H

#include "lanes/lanes.h"
#include "statistical/counting_plan.h"
#include "statistical/throw_job.h"
#include "threads/run_threads.h"

#include <cstdint>

namespace tumbril::engine {

// The job's throws on up to `count` of the run's threads, counted into `t`.
void throws_across_threads(const ThrowJob& job, const RunCounts& t, int count, RunThreads& threads);

}  // namespace tumbril::engine

#endif
