// The trial engine's outer loop: one run of the trial loop, or in automatic mode batches of
// 10000 throws until no probability moves by more than the tolerance.
#ifndef TUMBRIL_ENGINE_ENGINE_H
#define TUMBRIL_ENGINE_ENGINE_H

#include "core/destination.h"
#include "core/run_arrays.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "engine/trials.h"

#include <cstdint>

inline constexpr double convergence_tolerance = 0.00001;

// Where automatic mode stands: the checks made so far and the throws of the next run.
struct Convergence {
    int32_t iteration = 0;
    TrialWindow window;
};

// After compute_probabilities: true when another run of the trial loop is due (the window is
// then moved on); writes the progress line to the console in automatic mode.
bool check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                       Destination& console);

// What the results files need beyond the tables: the smallest probability above zero of each
// table, which gets a bar of three.
struct EngineResult {
    double smallest_sum_probability;
    double smallest_at_least_probability;
};

// The whole engine on the context's settings and tables: the trial loop, the probabilities and
// the checks until finished.
EngineResult run_engine(TrialContext& context);

#endif
