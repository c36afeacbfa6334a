// Automatic mode: batches of 10000 throws until no probability moves by more than the
// tolerance.
#ifndef TUMBRIL_ENGINE_CONVERGENCE_H
#define TUMBRIL_ENGINE_CONVERGENCE_H

#include "core/destination.h"
#include "engine/run_tables.h"
#include "engine/settings.h"
#include "engine/trial_loop.h"

#include <cstdint>

namespace tumbril::engine {

inline constexpr double convergence_tolerance = 0.00001;

// Where automatic mode stands: the checks made so far and the throws of the next run.
struct Convergence {
    int32_t iteration = 0;
    TrialWindow window;
};

// The largest change of each table's probabilities since the tables of the batch before.
struct TableChanges {
    double at_least = 0.0;
    double sums = 0.0;
};

// The largest |current - previous| of each table; differences that are not numbers are passed
// over (a table of them counts as unchanged).
TableChanges largest_changes(const Tallies& tallies);
// Whether the check after the coming computation of the probabilities compares the tables
// (automatic mode from the second check on): only then does that computation measure changes.
bool check_compares(const RunSettings& settings, const Convergence& state);

// After compute_probabilities: true when another run of the trial loop is due (the window is
// then moved on); writes the progress line to the console in automatic mode. Measures the
// changes itself and copies the tables into the previous ones.
bool check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                       core::Destination& console);
// The same after a computation that measured the changes too (check_compares): where the one
// above copies the tables into the previous ones, this one swaps the two, so that until the
// next computation, which writes them whole, the current tables hold older values.
bool check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                       core::Destination& console, TableChanges changes);

}  // namespace tumbril::engine

#endif
