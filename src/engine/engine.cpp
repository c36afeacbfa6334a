// The outer loop of the engine: one run of the trial loop, or batches until settled.
#include "engine/engine.h"

#include "engine/convergence.h"
#include "engine/tallies.h"

namespace tumbril::engine {

EngineResult run_engine(TrialContext& context) {
    Tallies& tallies = context.tables.tallies;
    Convergence state{0, {1, context.settings.trial_count}};
    double smallest_sum = 0.0;
    do {
        run_trials(context, state.window);
        smallest_sum = compute_probabilities(tallies, state.window.last);
    } while (check_convergence(context.settings, state, tallies, context.console));
    return {smallest_sum, smallest_positive(tallies.at_least_probabilities.span())};
}

}  // namespace tumbril::engine
