// The smallest probability of a table, which gets a bar of three in the results files.
#ifndef TUMBRIL_ENGINE_TALLIES_H
#define TUMBRIL_ENGINE_TALLIES_H

#include <span>

namespace tumbril::engine {

// The smallest element above zero, or the largest finite double when there is none.
double smallest_positive(std::span<const double> values);

}  // namespace tumbril::engine

#endif
