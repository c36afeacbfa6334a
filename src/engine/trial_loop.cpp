// The trial loop: make each throw, echo it in systematic mode, tally it. run_trials takes the
// fast paths; run_trials_plain is the literal loop they are tested against.
#include "engine/trial_loop.h"

#include "all_combinations.h"
#include "core/interrupt_cadence.h"
#include "core/interrupts.h"
#include "engine/combinations.h"
#include "engine/tallies.h"
#include "highest_die_counts.h"
#include "random_trials.h"

#include <utility>

namespace tumbril::engine {

namespace {


// True when the window is the whole enumeration, throws 1 .. F^N (a systematic plan's F^N
// is exact).
bool is_every_combination(const RunSettings& settings, TrialWindow window) {
    return window.first == 1 && window.last == settings.combinations;
}

}  // namespace

void run_trials_plain(TrialContext& context, TrialWindow window) {
    if (window.last < window.first) return;
    const bool systematic = context.settings.mode == Mode::systematic;
    const int32_t face_count = context.settings.face_count;
    const std::span<int32_t> dice = context.tables.dice.faces.span();
    // 64-bit so that a last throw of 2147483647 does not wrap the counter.
    for (int64_t trial = window.first; trial <= window.last; ++trial) {
        if ((trial & (core::plain_throws_between_looks - 1)) == 0) core::check_interrupt();
        if (systematic) {
            next_combination(dice, face_count, static_cast<int32_t>(trial));
            echo_combination(context.console, dice);
        } else {
            random_throw(context.random, dice, context.faces);
        }
        tally_throw(context.tables.tallies, dice);
    }
}

void run_trials(TrialContext& context, TrialWindow window, HighestDieCounts& highest) {
    if (window.last < window.first) return;
    const bool systematic = context.settings.mode == Mode::systematic;
    Tallies& t = context.tables.tallies;
    if (systematic && !is_every_combination(context.settings, window)) {
        t.at_least_counts = std::move(highest).to_at_least();
        run_trials_plain(context, window);
        highest = HighestDieCounts::from_at_least(std::move(t.at_least_counts));
    } else if (systematic) {
        highest = all_combinations(std::move(highest), t.sum_counts.span(),
                                   context.tables.dice.faces.span(),
                                   context.settings.face_count, context.console);
    } else {
        highest = random_trials_bulk(context, std::move(highest),
                                     int64_t{window.last} - window.first + 1, context.lanes);
    }
}

void run_trials(TrialContext& context, TrialWindow window) {
    Tallies& t = context.tables.tallies;
    auto highest = HighestDieCounts::from_at_least(std::move(t.at_least_counts));
    run_trials(context, window, highest);
    t.at_least_counts = std::move(highest).to_at_least();
}

}  // namespace tumbril::engine
