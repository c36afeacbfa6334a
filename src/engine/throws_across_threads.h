// A statistical run's throws cut into pieces for the threads. Internal to the engine.
#ifndef TUMBRIL_ENGINE_THROWS_ACROSS_THREADS_H
#define TUMBRIL_ENGINE_THROWS_ACROSS_THREADS_H

#include "engine/trial_loop.h"
#include "counting_plan.h"
#include "lanes/lanes.h"

#include <cstdint>

namespace tumbril::engine {

// `throws` throws of `dice` dice from the context's random source (left as it was), on up to
// `threads` threads, counted into `t`.
void throws_across_threads(TrialContext& context, const RunCounts& t, int64_t throws,
                           int32_t dice, int threads, const LanePath& lane_path);

}  // namespace tumbril::engine

#endif
