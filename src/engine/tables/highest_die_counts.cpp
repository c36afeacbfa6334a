// The at-least counts formed from the counts by highest die, once, at the end of a run.
#include "tables/highest_die_counts.h"

#include "core/interrupts.h"

#include <utility>

namespace tumbril::engine {

void highest_to_at_least(std::span<int32_t> counts) {
    // Downward, so it cannot be cut in slices from the front; it looks at the flag itself. Only
    // the entries that change are written, so pages of a large table that no throw reached
    // stay untouched.
    for (size_t k = counts.size(); k-- > 1;) {
        if ((k & (core::interrupt_slice - 1)) == 0) core::check_interrupt();
        if (counts[k] != 0) counts[k - 1] += counts[k];
    }
}

core::RunArray<int32_t> HighestDieCounts::into_at_least_counts() && {
    highest_to_at_least(counts_.span());
    return std::move(counts_);
}

}  // namespace tumbril::engine
