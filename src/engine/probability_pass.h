// Automatic mode's look at a table after a batch in one pass: each count turned into its
// probability and, in the same pass, compared with the table of the batch before. Internal to
// the engine.
#ifndef TUMBRIL_ENGINE_PROBABILITY_PASS_H
#define TUMBRIL_ENGINE_PROBABILITY_PASS_H

#include "core/workers.h"
#include "engine/convergence.h"
#include "engine/lane_path.h"
#include "engine/run_tables.h"
#include "engine/thread_work.h"
#include "highest_die_counts.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// Entries [begin, end) of one table, in the vectors of the lanes' `path` (which the processor
// must run): probabilities[i] = counts[i] / t, one IEEE division
// each. With `previous`, returns the largest |probabilities[i] - previous[i]|, differences
// that are not numbers passed over; without it (and for no entries), 0. Nothing here looks at
// the interrupt flag: callers hand it slices of interrupt_slice entries at most.
double probabilities_and_change(BulkPath path, const int32_t* counts, double* probabilities,
                                const double* previous, double t, size_t begin, size_t end);

// The same loop in the vectors of the path's width, compiled for any processor of the target
// (the compiler lowers the wider vectors to the instructions it has): the path's own loop for
// the tests, on a processor that lacks the path.
double probabilities_and_change_emulated(BulkPath path, const int32_t* counts,
                                         double* probabilities, const double* previous,
                                         double t, size_t begin, size_t end);

// Both probability tables, each count divided by `trial_count` as compute_probabilities does,
// the at-least counts formed on the way from the counts by highest die (their suffix sums):
// when `compare`, also the largest change of each table since the previous tables, as
// largest_changes measures it (otherwise zeros, and the previous tables are not read). Tables
// large enough to pay for it are cut among the run's workers as the plan says.
TableChanges probabilities_with_changes(const HighestDieCounts& highest, Tallies& tallies,
                                        int32_t trial_count, bool compare, BulkPath path,
                                        core::Workers& workers, const ThreadPlan& plan);

}  // namespace tumbril::engine

#endif
