// The trial loop: make each throw, echo it in systematic mode, tally it.
#include "driver/driver.h"
#include "engine/engine.h"

namespace {

// Throws between two looks at the interrupt flag: well under a millisecond of work.
constexpr int64_t interrupt_check_interval = 4096;

}  // namespace

void run_trials(TrialEngine& engine, int32_t first_trial, int32_t trial_count) {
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
