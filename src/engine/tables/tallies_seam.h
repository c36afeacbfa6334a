// For the tests, benchmarks and fuzz targets: the literal steps that the fast paths are held
// to, one throw counted at a time and one division a count. The program never calls them.
#ifndef TUMBRIL_ENGINE_TALLIES_SEAM_H
#define TUMBRIL_ENGINE_TALLIES_SEAM_H

#include "tables/run_tables.h"

#include <cstdint>
#include <span>

namespace tumbril::engine {

// Records one throw: one more at its highest die and at its sum.
void tally_throw(Tallies& tallies, std::span<const int32_t> dice);
// Both probability tables, each count divided by `trial_count` (the at-least counts the
// running sums of the counts by highest die, from the top); returns the smallest sum
// probability above zero (the largest finite double when there is none).
double compute_probabilities(Tallies& tallies, int32_t trial_count);

}  // namespace tumbril::engine

#endif
