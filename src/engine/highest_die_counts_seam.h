// For the tests: the conversions in place, which the tests run on tables of their own. The program
// itself calls it only within highest_die_counts.cpp.
#ifndef TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_SEAM_H
#define TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_SEAM_H

#include "highest_die_counts.h"

namespace tumbril::engine {

// The conversions in place: at-least counts to counts by highest die (differences of
// neighbours), and back (suffix sums).
void at_least_to_highest(std::span<int32_t> counts);
void highest_to_at_least(std::span<int32_t> counts);

}  // namespace tumbril::engine

#endif
