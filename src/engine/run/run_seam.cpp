// The literal loop that the fast paths are held to.
#include "run/run_seam.h"

#include "core/interrupt_cadence.h"
#include "core/interrupts.h"
#include "systematic/combinations.h"
#include "tables/tallies_seam.h"

namespace tumbril::engine {

void RunSeam::plain_batch(Run& run, Batch batch) {
    if (batch.last < batch.first) return;
    const bool systematic = run.settings_.mode == Mode::systematic;
    const int32_t face_count = run.settings_.face_count;
    const std::span<int32_t> dice = run.tables_.dice.faces.span();
    // 64-bit so that a last throw of 2147483647 does not wrap the counter.
    for (int64_t trial = batch.first; trial <= batch.last; ++trial) {
        if ((trial & (core::plain_throws_between_looks - 1)) == 0) core::check_interrupt();
        if (systematic) {
            next_combination(dice, face_count, static_cast<int32_t>(trial));
            echo_combination(run.console_, dice);
        } else {
            random_throw(run.random_, dice, run.faces_);
        }
        tally_throw(run.tables_.tallies, dice);
    }
}

}  // namespace tumbril::engine
