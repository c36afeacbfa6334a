// The outer loop of the engine: one run of the trial loop, or batches until settled.
#include "engine/engine.h"

#include "core/program_fault.h"
#include "core/progress_line.h"
#include "engine/convergence.h"
#include "engine/tallies.h"
#include "highest_die_counts.h"
#include "probability_pass.h"

namespace tumbril::engine {

namespace {

RandomSource seeded(const RunSettings& settings) {
    RandomSource random;
    if (settings.mode == Mode::statistical) seed(random, settings.seed.first, settings.seed.second);
    return random;
}

}  // namespace

Engine::Engine(const RunSettings& settings, core::MemoryBudget& budget,
               core::Destination& console, int thread_limit, BulkPath lanes)
    : settings_(settings),
      tables_(allocate_run_tables(settings_, budget)),
      random_(seeded(settings_)),
      context_{.settings = settings_,
               .tables = tables_,
               .random = random_,
               .console = console,
               .budget = budget,
               .threads = {.limit = thread_limit},
               .lanes = lanes} {}

EngineResult Engine::run() {
    // The tables count every throw since the start: a second run would count on from the first.
    if (ran_) core::program_fault("the trial engine runs once");
    ran_ = true;
    Tallies& tallies = tables_.tallies;
    Convergence state{0, {1, settings_.trial_count}};
    // A given number of throws can take hours: at a terminal its share done shows. Automatic
    // mode has its progress lines, and systematic mode its echo.
    if (settings_.mode == Mode::statistical && !settings_.auto_trials) core::start_progress_line();
    // By highest die from the first throw to the last: the at-least counts are only formed on
    // the way, in the pass after each run of the loop, and at the end.
    auto highest = HighestDieCounts::from_at_least(std::move(tallies.at_least_counts));
    TableChanges changes;
    do {
        run_trials(context_, state.window, highest);
        changes = probabilities_with_changes(highest, tallies, state.window.last,
                                             check_compares(settings_, state), context_.lanes,
                                             context_.workers, context_.threads);
    } while (check_convergence(settings_, state, tallies, context_.console, changes));
    tallies.at_least_counts = std::move(highest).to_at_least();
    core::end_progress_line();
    const ResultTables views{tallies.at_least_counts.span(),
                             tallies.at_least_probabilities.span(), tallies.sum_counts.span(),
                             tallies.sum_probabilities.span()};
    // Only the last computation's smallest entries are ever shown.
    return {views, smallest_positive(tallies.sum_probabilities.span()),
            smallest_positive(tallies.at_least_probabilities.span())};
}

}  // namespace tumbril::engine
