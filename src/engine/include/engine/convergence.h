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

// After compute_probabilities: true when another run of the trial loop is due (the window is
// then moved on); writes the progress line to the console in automatic mode.
bool check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                       core::Destination& console);

}  // namespace tumbril::engine

#endif
