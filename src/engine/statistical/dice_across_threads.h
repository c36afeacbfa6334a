// A statistical run of few throws of many dice: each throw's dice cut into pieces for the
// threads. Internal to the engine.
#ifndef TUMBRIL_ENGINE_DICE_ACROSS_THREADS_H
#define TUMBRIL_ENGINE_DICE_ACROSS_THREADS_H

#include "lanes/lanes.h"
#include "statistical/counting_plan.h"
#include "statistical/throw_job.h"
#include "threads/run_threads.h"

#include <cstdint>

namespace tumbril::engine {

// The job's throws, each throw's dice on up to `count` of the run's threads, counted into `t`.
void dice_across_threads(const ThrowJob& job, const RunCounts& t, int count, RunThreads& threads);

}  // namespace tumbril::engine

#endif
