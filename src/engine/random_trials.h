// Statistical mode's fast path: the throws through the lanes and across threads. Internal to
// the engine.
#ifndef TUMBRIL_ENGINE_RANDOM_TRIALS_H
#define TUMBRIL_ENGINE_RANDOM_TRIALS_H

#include "engine/trial_loop.h"
#include "highest_die_counts.h"
#include "lanes.h"

#include <cstdint>

namespace tumbril::engine {

// `throws` random throws through the lanes, on up to context.threads.limit threads, counted in
// `highest` and the run's sum counts; returns `highest`. The random source ends as after that
// many random_throw calls, whatever the number of threads. The throw itself is left undefined.
// An interrupt cuts it short; the caller then reports.
HighestDieCounts random_trials_bulk(TrialContext& context, HighestDieCounts highest,
                                    int64_t throws, BulkPath path);

}  // namespace tumbril::engine

#endif
