// Statistical mode's fast path: the throws through the lanes and across threads. Internal to
// the engine.
#ifndef TUMBRIL_ENGINE_RANDOM_TRIALS_H
#define TUMBRIL_ENGINE_RANDOM_TRIALS_H

#include "random/random_source.h"
#include "statistical/counting_plan.h"
#include "statistical/throw_job.h"
#include "threads/run_threads.h"

#include <cstdint>

namespace tumbril::engine {

// The job's throws through the lanes, on as many of the run's threads as the plan says the
// work pays for and cut as it says, counted into `t`; returns the random source as after that many
// random_throw calls from the job's start, whatever the number of threads. An interrupt cuts it
// short; the caller then reports.
RandomSource random_trials_bulk(const ThrowJob& job, const RunCounts& t, RunThreads& threads);

}  // namespace tumbril::engine

#endif
