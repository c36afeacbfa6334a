// For the tests and the fuzz targets: automatic mode's check in its literal steps, which the
// one-pass check of the program is held to. The program never calls them.
#ifndef TUMBRIL_ENGINE_CONVERGENCE_SEAM_H
#define TUMBRIL_ENGINE_CONVERGENCE_SEAM_H

#include "automatic/convergence.h"

namespace tumbril::engine {

// The largest |current - previous| of each table; differences that are not numbers are passed
// over (a table of them counts as unchanged).
TableChanges largest_changes(const Tallies& tallies);
// After compute_probabilities (tables/tallies_seam.h): whether another batch is due (its
// throws are then in `state`); writes the progress line to the console in automatic mode.
// Measures the changes itself and copies the tables into the previous ones.
Check check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                        core::Destination& console);

}  // namespace tumbril::engine

#endif
