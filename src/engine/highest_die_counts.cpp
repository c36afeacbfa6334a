// Counting throws by their highest die: one increment per throw instead of one per face value
// up to the highest, turned into at-least counts by suffix sums once per run of the loop.
#include "highest_die_counts.h"
#include "highest_die_counts_seam.h"

#include "core/interrupts.h"

#include <utility>

namespace tumbril::engine {

// Both conversions write only entries that change, so pages of a large table that no throw
// reached stay untouched.
void at_least_to_highest(std::span<int32_t> counts) {
    // Upward: each entry still holds its at-least count when the one below reads it.
    const size_t pairs = counts.empty() ? 0 : counts.size() - 1;
    core::in_slices(pairs, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            if (counts[k + 1] != 0) counts[k] -= counts[k + 1];
    });
}

void highest_to_at_least(std::span<int32_t> counts) {
    // Downward, so it cannot be cut in slices from the front; it looks at the flag itself.
    for (size_t k = counts.size(); k-- > 1;) {
        if ((k & (core::interrupt_slice - 1)) == 0) core::check_interrupt();
        if (counts[k] != 0) counts[k - 1] += counts[k];
    }
}

HighestDieCounts HighestDieCounts::from_at_least(core::RunArray<int32_t>&& at_least_counts) {
    at_least_to_highest(at_least_counts.span());
    return HighestDieCounts(std::move(at_least_counts));
}

core::RunArray<int32_t> HighestDieCounts::to_at_least() && {
    highest_to_at_least(counts_.span());
    return std::move(counts_);
}

}  // namespace tumbril::engine
