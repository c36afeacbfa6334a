// The run: its batches, the pass over the tables after each, and the checks of automatic mode,
// until settled.
#include "run/run.h"

#include "automatic/probability_pass.h"
#include "core/program_fault.h"
#include "core/share_line.h"
#include "statistical/random_trials.h"
#include "systematic/all_combinations.h"
#include "tables/tallies.h"

#include <utility>

namespace tumbril::engine {

namespace {

RandomSource seeded(const RunSettings& settings) {
    RandomSource random;
    if (settings.mode == Mode::statistical) seed(random, settings.seed.first, settings.seed.second);
    return random;
}

}  // namespace

Run::Run(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
         const LanePath& lane_path, ThreadPlan plan)
    : settings_(settings),
      tables_(allocate_run_tables(settings_, budget)),
      random_(seeded(settings_)),
      console_(console),
      lane_path_(lane_path),
      faces_(static_cast<double>(settings_.face_count)),
      faces_safe_for_floor_plus_one_(face_is_floor_plus_one(faces_)),
      threads_(budget, plan) {}

void Run::batch(Batch batch) {
    if (batch.last < batch.first) return;
    if (settings_.mode == Mode::systematic) {
        // The dialogue keeps F^N within 32 bits, so systematic mode's one batch is the whole
        // enumeration.
        if (batch.first != 1 || batch.last != settings_.combinations)
            core::program_fault("systematic mode's batch is the whole enumeration");
        Tallies& t = tables_.tallies;
        all_combinations(t.highest_die_counts, t.sum_counts.span(), tables_.dice.faces.span(),
                         settings_.face_count, console_);
    } else {
        random_batch(int64_t{batch.last} - batch.first + 1, lane_path_);
    }
}

void Run::random_batch(int64_t throws, const LanePath& lane_path) {
    Tallies& t = tables_.tallies;
    const ThrowJob job{random_, throws, settings_.dice_count, faces_,
                       &lane_path_for_faces(lane_path, faces_safe_for_floor_plus_one_)};
    random_ = random_trials_bulk(job, {t.highest_die_counts, t.sum_counts.span()}, threads_);
}

EngineResult Run::run() {
    if (ran_) core::program_fault("the trial engine runs once");
    ran_ = true;
    // A given number of throws can take hours: at a terminal its share done shows. Automatic
    // mode has its progress lines, and systematic mode its echo.
    if (settings_.mode == Mode::statistical && !settings_.auto_trials) core::start_share_line();
    Tallies& tallies = tables_.tallies;
    Convergence state{0, {1, settings_.trial_count}};
    TableChanges changes;
    do {
        batch(state.batch);
        changes =
            probabilities_with_changes(tallies, state.batch.last, check_compares(settings_, state),
                                       lane_path_, threads_.workers, threads_.plan);
    } while (check_convergence(settings_, state, tallies, console_, changes) ==
             Check::another_batch_due);
    core::end_share_line();
    at_least_counts_ = std::move(tallies.highest_die_counts).into_at_least_counts();
    const ResultTables views{at_least_counts_.span(), tallies.at_least_probabilities.span(),
                             tallies.sum_counts.span(), tallies.sum_probabilities.span()};
    // Only the last computation's smallest entries are ever shown.
    return {views, smallest_positive(tallies.sum_probabilities.span()),
            smallest_positive(tallies.at_least_probabilities.span())};
}

}  // namespace tumbril::engine
