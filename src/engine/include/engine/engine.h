// The trial engine's outer loop: one run of the trial loop, or in automatic mode batches of
// 10000 throws until no probability moves by more than the tolerance.
#ifndef TUMBRIL_ENGINE_ENGINE_H
#define TUMBRIL_ENGINE_ENGINE_H

#include "engine/trial_loop.h"

namespace tumbril::engine {

// What the results files need beyond the tables: the smallest probability above zero of each
// table, which gets a bar of three.
struct EngineResult {
    double smallest_sum_probability;
    double smallest_at_least_probability;
};

// The whole engine on the context's settings and tables: the trial loop, the probabilities and
// the checks until finished.
EngineResult run_engine(TrialContext& context);

}  // namespace tumbril::engine

#endif
