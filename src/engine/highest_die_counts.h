// Counts by highest die: entry k - 1 counts the throws whose highest die is k. The trial
// loop's fast paths count each throw once there, where the at-least counts take one increment
// per face value up to the highest; the at-least counts are the suffix sums of those counts.
// Internal to the engine.
#ifndef TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H
#define TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H

#include "core/run_arrays.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace tumbril::engine {

// The counts by highest die of a run of the trial loop, in the memory of the at-least table:
// taken from it before the fast paths' throws and given back after them, so that the table
// holds at-least counts whenever it holds anything, and no second array is needed.
class HighestDieCounts {
public:
    // The at-least table's memory, its counts turned into counts by highest die.
    static HighestDieCounts from_at_least(core::RunArray<int32_t>&& at_least_counts);
    // The memory given back, its counts turned into at-least counts.
    core::RunArray<int32_t> to_at_least() &&;

    // The throws whose highest die is `highest_die` (1 .. F).
    int32_t& of(int32_t highest_die) { return counts_[static_cast<size_t>(highest_die - 1)]; }
    // Entry k - 1 for highest die k, for the loops that count into the whole table.
    std::span<int32_t> span() { return counts_.span(); }
    std::span<const int32_t> counts() const { return counts_.span(); }
    size_t size() const { return counts_.size(); }

private:
    explicit HighestDieCounts(core::RunArray<int32_t>&& counts) : counts_(std::move(counts)) {}
    core::RunArray<int32_t> counts_;
};

}  // namespace tumbril::engine

#endif
