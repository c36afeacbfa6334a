// Counts by highest die: entry k - 1 counts the throws whose highest die is k. The run counts
// each throw once there, from its first throw to its last, where the at-least counts would
// take one increment per face value up to the highest; the at-least counts are the suffix
// sums of these, formed only where they are read (the pass after each batch, the result).
#ifndef TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H
#define TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H

#include "core/run_arrays.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tumbril::engine {

class HighestDieCounts {
public:
    HighestDieCounts() = default;
    // The table in `counts` (F entries, all zeros).
    explicit HighestDieCounts(core::RunArray<int32_t>&& counts) : counts_(std::move(counts)) {}

    // The throws whose highest die is `highest_die` (1 .. F).
    int32_t& of(int32_t highest_die) { return counts_[static_cast<size_t>(highest_die - 1)]; }
    // Entry k - 1 for highest die k, for the loops that count into the whole table.
    std::span<int32_t> span() { return counts_.span(); }
    std::span<const int32_t> counts() const { return counts_.span(); }
    size_t size() const { return counts_.size(); }

    // The run's last use of the table: its memory, turned into the at-least counts (entry k - 1
    // the throws whose highest die is k or more).
    core::RunArray<int32_t> into_at_least_counts() &&;

private:
    core::RunArray<int32_t> counts_;
};

// Counts by highest die turned into at-least counts in place: their suffix sums, from the
// top down. Looks at the interrupt flag on the way.
void highest_to_at_least(std::span<int32_t> counts);

}  // namespace tumbril::engine

#endif
