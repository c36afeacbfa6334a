// The trial loop: make each throw, echo it in systematic mode, tally it. run_trials takes the
// fast paths; run_trials_plain is the literal loop they are tested against.
#include "core/interrupts.h"
#include "fast_trials.h"

#include <limits>

namespace {

// Throws between two looks at the interrupt flag in the literal loop.
constexpr int64_t interrupt_check_interval = 4096;

// True when the window is the whole enumeration, throws 1 .. F^N.
bool is_every_combination(const RunSettings& settings, TrialWindow window) {
    constexpr int64_t most = std::numeric_limits<int32_t>::max();
    return window.first == 1 &&
           power_up_to(settings.face_count, settings.dice_count, most) == window.last;
}

}  // namespace

void run_trials_plain(TrialContext& context, TrialWindow window) {
    if (window.last < window.first) return;
    const bool systematic = context.settings.mode == Mode::systematic;
    const int32_t face_count = context.settings.face_count;
    const std::span<int32_t> dice = context.tables.dice.faces.span();
    // 64-bit so that a last throw of 2147483647 does not wrap the counter.
    for (int64_t trial = window.first; trial <= window.last; ++trial) {
        if ((trial & (interrupt_check_interval - 1)) == 0) check_interrupt();
        if (systematic) {
            next_combination(dice, face_count, static_cast<int32_t>(trial));
            echo_combination(context.console, dice);
        } else {
            random_throw(context.random, dice, context.faces);
        }
        tally_throw(context.tables.tallies, dice);
    }
}

void run_trials(TrialContext& context, TrialWindow window) {
    if (window.last < window.first) return;
    const bool systematic = context.settings.mode == Mode::systematic;
    if (systematic && !is_every_combination(context.settings, window))
        return run_trials_plain(context, window);
    Tallies& t = context.tables.tallies;
    at_least_to_highest(t.at_least_counts.span());
    if (systematic)
        all_combinations(t, context.tables.dice.faces.span(), context.settings.face_count,
                         context.console);
    else
        random_trials_bulk(context, int64_t{window.last} - window.first + 1, context.lanes);
    highest_to_at_least(t.at_least_counts.span());
}
