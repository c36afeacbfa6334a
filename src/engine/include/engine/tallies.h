// Counting throws, and turning the counts into probabilities.
#ifndef TUMBRIL_ENGINE_TALLIES_H
#define TUMBRIL_ENGINE_TALLIES_H

#include "engine/run_tables.h"

#include <cstdint>
#include <span>

namespace tumbril::engine {

// Records one throw in both count tables.
void tally_throw(Tallies& tallies, std::span<const int32_t> dice);
// The smallest element above zero, or the largest finite double when there is none.
double smallest_positive(std::span<const double> values);
// Both probability tables, each count divided by `trial_count`; returns the smallest sum
// probability above zero (the largest finite double when there is none).
double compute_probabilities(Tallies& tallies, int32_t trial_count);

}  // namespace tumbril::engine

#endif
