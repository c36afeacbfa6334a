// The trial loop: make each throw, echo it in systematic mode, tally it. trials takes the
// fast paths; trials_plain is the literal loop they are tested against.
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
    // With 2 dice of 6 faces, F^N is 36: the window 1 to 36 passes, while 1 to 35 or 2 to 36 does
    // not and is left to the literal loop.
    return window.first == 1 && window.last == settings.combinations;
}

RandomSource seeded(const RunSettings& settings) {
    RandomSource random;
    if (settings.mode == Mode::statistical) seed(random, settings.seed.first, settings.seed.second);
    return random;
}

}  // namespace

// Members are initialised in the order the class declares them, so settings_ must be declared
// before the members built from it, and faces_ before floor_plus_one_.
TrialRun::TrialRun(const RunSettings& settings, core::MemoryBudget& budget,
                   core::Destination& console, int thread_limit, const LanePath& lane_path)
    : settings_(settings),
      tables_(allocate_run_tables(settings_, budget)),
      random_(seeded(settings_)),
      console_(console),
      lane_path_(lane_path),
      faces_(static_cast<double>(settings_.face_count)),
      floor_plus_one_(face_is_floor_plus_one(faces_)),
      threads_(budget, {.limit = thread_limit}) {}

void TrialRun::trials_plain(TrialWindow window) {
    if (window.last < window.first) return;
    const bool systematic = settings_.mode == Mode::systematic;
    const int32_t face_count = settings_.face_count;
    const std::span<int32_t> dice = tables_.dice.faces.span();
    // 64-bit so that a last throw of 2147483647 does not wrap the counter.
    for (int64_t trial = window.first; trial <= window.last; ++trial) {
        // The mask picks out multiples of the cadence only if that constant is a power of two.
        if ((trial & (core::plain_throws_between_looks - 1)) == 0) core::check_interrupt();
        if (systematic) {
            next_combination(dice, face_count, static_cast<int32_t>(trial));
            echo_combination(console_, dice);
        } else {
            random_throw(random_, dice, faces_);
        }
        tally_throw(tables_.tallies, dice);
    }
}

// The caller keeps the counts by highest die in `highest` from window to window, so several
// windows can run without a conversion between them. An empty window leaves it untouched.
void TrialRun::trials(TrialWindow window, HighestDieCounts& highest) {
    if (window.last < window.first) return;
    const bool systematic = settings_.mode == Mode::systematic;
    Tallies& t = tables_.tallies;
    if (systematic && !is_every_combination(settings_, window)) {
        // The literal loop's tally adds one to every entry from 1 up to the highest die, so it
        // needs the table in at-least form. A throw of 2 and 5 raises entries 1 to 5, and the
        // conversion back leaves that throw at 5 alone. Until then `highest` is moved from and
        // must not be read.
        t.at_least_counts = std::move(highest).to_at_least();
        trials_plain(window);
        highest = HighestDieCounts::from_at_least(std::move(t.at_least_counts));
    } else if (systematic) {
        highest = all_combinations(std::move(highest), t.sum_counts.span(),
                                   tables_.dice.faces.span(), settings_.face_count, console_);
    } else {
        // Both ends count: a window from 11 to 20 is 20 - 11 + 1 = 10 throws.
        random_trials(highest, int64_t{window.last} - window.first + 1, lane_path_);
    }
}

void TrialRun::trials(TrialWindow window) {
    Tallies& t = tables_.tallies;
    auto highest = HighestDieCounts::from_at_least(std::move(t.at_least_counts));
    trials(window, highest);
    t.at_least_counts = std::move(highest).to_at_least();
}

void TrialRun::random_trials(HighestDieCounts& highest, int64_t throws, const LanePath& lane_path) {
    const ThrowJob job{random_, throws, settings_.dice_count, faces_,
                       &lane_path_for_faces(lane_path, floor_plus_one_)};
    // The returned source replaces random_, and the next window's throws start from it.
    random_ = random_trials_bulk(job, {highest, tables_.tallies.sum_counts.span()}, threads_);
}

}  // namespace tumbril::engine
