// For the tests: the literal loop, which the fast paths are held to (and timed against). The
// program itself calls it only within trial_loop.cpp.
#ifndef TUMBRIL_ENGINE_TRIAL_LOOP_SEAM_H
#define TUMBRIL_ENGINE_TRIAL_LOOP_SEAM_H

#include "engine/trial_loop.h"

namespace tumbril::engine {

// The literal loop the fast paths are tested against: next_combination and echo_combination,
// or random_throw; then tally_throw.
void run_trials_plain(TrialContext& context, TrialWindow window);

}  // namespace tumbril::engine

#endif
