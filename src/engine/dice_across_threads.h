// A statistical run of few throws of many dice: each throw's dice cut into pieces for the
// threads. Internal to the engine.
#ifndef TUMBRIL_ENGINE_DICE_ACROSS_THREADS_H
#define TUMBRIL_ENGINE_DICE_ACROSS_THREADS_H

#include "engine/trial_loop.h"
#include "counting_plan.h"
#include "lanes/lanes.h"

#include <cstdint>

namespace tumbril::engine {

// `throws` throws of `dice` dice from the context's random source (left as it was), each
// throw's dice on up to `threads` threads, counted into `t`.
void dice_across_threads(TrialContext& context, const RunCounts& t, int64_t throws,
                         int32_t dice, int threads, const LanePath& lane_path);

}  // namespace tumbril::engine

#endif
