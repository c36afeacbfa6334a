// Counts by highest die: the trial loop's fast paths count each throw once, under its highest
// die, where the at-least counts would take one increment per face value up to it; the
// at-least counts are the suffix sums of those counts. Internal to the engine.
#ifndef TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H
#define TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_H

#include <cstdint>
#include <span>

namespace tumbril::engine {

// At-least counts to counts by highest die (differences of neighbours), in place.
void at_least_to_highest(std::span<int32_t> counts);
// Counts by highest die to at-least counts (suffix sums), in place.
void highest_to_at_least(std::span<int32_t> counts);

}  // namespace tumbril::engine

#endif
