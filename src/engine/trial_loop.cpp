// The trial loop: make each throw, echo it in systematic mode, tally it. run_trials takes the
// fast paths; run_trials_plain is the literal loop they are tested against.
#include "driver/driver.h"
#include "engine/fast_trials.h"
#include "report/report.h"

namespace {

// Throws between two looks at the interrupt flag in the literal loop.
constexpr int64_t interrupt_check_interval = 4096;

// True when `count` is F^N exactly.
bool is_every_combination(int32_t face_count, int32_t dice_count, int32_t count) {
    int64_t power = 1;
    for (int32_t i = 0; i < dice_count; ++i) {
        power *= face_count;
        if (power > count) return false;
    }
    return power == count;
}

}  // namespace

void run_trials_plain(TrialEngine& engine, int32_t first_trial, int32_t trial_count) {
    if (trial_count < first_trial) return;
    const bool systematic = engine.settings->mode == 1;
    const int32_t face_count = engine.settings->face_count;
    // 64-bit so that a last throw of 2147483647 does not wrap the counter.
    for (int64_t trial = first_trial; trial <= trial_count; ++trial) {
        if ((trial & (interrupt_check_interval - 1)) == 0) check_interrupt();
        if (systematic) {
            next_combination(engine.dice, face_count, static_cast<int32_t>(trial));
            echo_combination(engine.dice);
        } else {
            random_throw(engine.random, engine.dice, engine.faces);
        }
        tally_throw(engine.tallies, engine.dice);
    }
}

void run_trials(TrialEngine& engine, int32_t first_trial, int32_t trial_count) {
    if (trial_count < first_trial) return;
    const bool systematic = engine.settings->mode == 1;
    Tallies& t = engine.tallies;
    if (systematic && !(first_trial == 1 &&
                        is_every_combination(t.face_count, t.dice_count, trial_count)))
        return run_trials_plain(engine, first_trial, trial_count);
    at_least_to_highest(t.at_least_counts, t.face_count);
    if (systematic)
        all_combinations(t, engine.dice, t.face_count, console_output());
    else
        random_trials_bulk(engine, int64_t{trial_count} - first_trial + 1, best_bulk_path());
    highest_to_at_least(t.at_least_counts, t.face_count);
}
