// Automatic mode: batches of 10000 throws until no probability moves by more than the
// tolerance.
#ifndef TUMBRIL_ENGINE_CONVERGENCE_H
#define TUMBRIL_ENGINE_CONVERGENCE_H

#include "core/destination.h"
#include "engine/settings.h"
#include "tables/run_tables.h"

#include <cstdint>

namespace tumbril::engine {

inline constexpr double convergence_tolerance = 0.00001;

// One batch, one pass of the trial loop: the throws first .. last (both included, numbered
// from 1 over the whole run); none when last is below first.
struct Batch {
    int32_t first;
    int32_t last;
};

// Where automatic mode stands: the checks made so far and the throws of the next batch.
struct Convergence {
    int32_t iteration = 0;
    Batch batch;
};

// The largest change of each table's probabilities since the tables of the batch before.
struct TableChanges {
    double at_least = 0.0;
    double sums = 0.0;
};

// Whether the check after the coming computation of the probabilities compares the tables
// (automatic mode from the second check on): only then does that computation measure changes.
bool check_compares(const RunSettings& settings, const Convergence& state);

// What a check decides.
enum class Check { another_batch_due, settled };

// After the pass over the tables, which measured `changes` where check_compares said so: whether
// another batch is due (its throws are then in `state`) or the run is settled; writes the
// progress line to the console in automatic mode. Where the literal check copies the tables
// into the previous ones (convergence_seam.h), this one swaps the two, so that until the next
// pass, which writes them whole, the current tables hold older values.
Check check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                        core::Destination& console, TableChanges changes);

}  // namespace tumbril::engine

#endif
