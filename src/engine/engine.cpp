// The outer loop of the engine: one run of the trial loop, or batches until settled.
#include "engine/engine.h"

#include "core/program_fault.h"
#include "core/progress_line.h"
#include "engine/convergence.h"
#include "engine/tallies.h"
#include "highest_die_counts.h"
#include "probability_pass.h"

namespace tumbril::engine {

Engine::Engine(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
               int thread_limit, const LanePath& lane_path)
    : run_(settings, budget, console, thread_limit, lane_path), console_(console) {}

void Engine::run_until_settled() {
    const RunSettings& settings = run_.settings();
    Tallies& tallies = run_.tables().tallies;
    Convergence state{0, {1, settings.trial_count}};
    // By highest die from the first throw to the last: the at-least counts are only formed on
    // the way, in the pass after each run of the loop, and at the end.
    auto highest = HighestDieCounts::from_at_least(std::move(tallies.at_least_counts));
    TableChanges changes;
    do {
        run_.trials(state.window, highest);
        changes = probabilities_with_changes(highest, tallies, state.window.last,
                                             check_compares(settings, state), run_.lane_path(),
                                             run_.threads().workers, run_.threads().plan);
    } while (check_convergence(settings, state, tallies, console_, changes));
    tallies.at_least_counts = std::move(highest).to_at_least();
}

EngineResult Engine::run() {
    // The tables count every throw since the start: a second run would count on from the first.
    if (ran_) core::program_fault("the trial engine runs once");
    ran_ = true;
    // A given number of throws can take hours: at a terminal its share done shows. Automatic
    // mode has its progress lines, and systematic mode its echo.
    const RunSettings& settings = run_.settings();
    if (settings.mode == Mode::statistical && !settings.auto_trials) core::start_progress_line();
    run_until_settled();
    core::end_progress_line();
    const Tallies& tallies = run_.tables().tallies;
    const ResultTables views{tallies.at_least_counts.span(), tallies.at_least_probabilities.span(),
                             tallies.sum_counts.span(), tallies.sum_probabilities.span()};
    // Only the last computation's smallest entries are ever shown.
    return {views, smallest_positive(tallies.sum_probabilities.span()),
            smallest_positive(tallies.at_least_probabilities.span())};
}

}  // namespace tumbril::engine
