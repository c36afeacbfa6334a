// For the tests and benchmarks: the conversion from at-least counts back to counts by highest
// die, in place, on tables of their own; the program never makes it.
#ifndef TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_SEAM_H
#define TUMBRIL_ENGINE_HIGHEST_DIE_COUNTS_SEAM_H

#include "tables/highest_die_counts.h"

namespace tumbril::engine {

// At-least counts to counts by highest die: differences of neighbours.
void at_least_to_highest(std::span<int32_t> counts);

}  // namespace tumbril::engine

#endif
