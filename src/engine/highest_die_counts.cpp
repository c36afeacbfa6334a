// Counting throws by their highest die: one increment per throw instead of one per face value
// up to the highest, turned into at-least counts by suffix sums once per run of the loop.
#include "engine/fast_trials.h"

// Both conversions write only entries that change, so pages of a large table that no throw
// reached stay untouched.
void at_least_to_highest(int32_t* counts, int32_t face_count) {
    // Upward: each entry still holds its at-least count when the one below reads it.
    const size_t pairs = face_count > 1 ? static_cast<size_t>(face_count) - 1 : 0;
    in_slices(pairs, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            if (counts[k + 1] != 0) counts[k] -= counts[k + 1];
    });
}

void highest_to_at_least(int32_t* counts, int32_t face_count) {
    // Downward, so it cannot be cut in slices from the front; it looks at the flag itself.
    for (int64_t k = int64_t{face_count} - 2; k >= 0; --k) {
        if ((k & 0xFFFFF) == 0) check_interrupt();
        if (counts[k + 1] != 0) counts[k] += counts[k + 1];
    }
}

void tally_by_highest(Tallies& tallies, const DiceThrow& dice) {
    const int32_t n = dice.dice_count;
    int32_t highest = 0, sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t face = dice.faces[i];
        highest = face > highest ? face : highest;
        sum += face;
    }
    if (n > 0) ++tallies.at_least_counts[highest - 1];
    ++tallies.sum_counts[sum - tallies.dice_count];
}
