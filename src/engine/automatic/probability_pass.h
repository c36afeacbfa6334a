// Automatic mode's look at a table after a batch in one pass: each count turned into its
// probability and, in the same pass, compared with the table of the batch before. Internal to
// the engine.
#ifndef TUMBRIL_ENGINE_PROBABILITY_PASS_H
#define TUMBRIL_ENGINE_PROBABILITY_PASS_H

#include "automatic/convergence.h"
#include "core/workers.h"
#include "lanes/lanes.h"
#include "tables/run_tables.h"
#include "threads/thread_plan.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// Both probability tables, each count divided by `trial_count` as compute_probabilities does
// (tables/tallies_seam.h), through the probabilities kernel of `lane_path` (lanes/lanes.h),
// the at-least counts formed on the way from the counts by highest die (their suffix sums);
// when `compare`, also the largest change of each table since the previous tables, as
// largest_changes measures it (otherwise zeros, and the previous tables are not read). Tables
// large enough to pay for it are cut among the run's workers as the plan says (pass_threads).
TableChanges probabilities_with_changes(Tallies& tallies, int32_t trial_count, bool compare,
                                        const LanePath& lane_path, core::Workers& workers,
                                        const ThreadPlan& plan);

}  // namespace tumbril::engine

#endif
