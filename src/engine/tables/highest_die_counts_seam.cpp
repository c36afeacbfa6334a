// The conversion back, at-least counts to counts by highest die, which only the tests and
// benchmarks make.
#include "tables/highest_die_counts_seam.h"

#include "core/interrupts.h"

namespace tumbril::engine {

void at_least_to_highest(std::span<int32_t> counts) {
    // Upward: each entry still holds its at-least count when the one below reads it.
    const size_t pairs = counts.empty() ? 0 : counts.size() - 1;
    core::in_slices(pairs, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            if (counts[k + 1] != 0) counts[k] -= counts[k + 1];
    });
}

}  // namespace tumbril::engine
