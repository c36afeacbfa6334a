// For the tests: the two-step generator that the random throws use, held to two single steps. The
// program itself calls it only within random_source.cpp.
#ifndef TUMBRIL_ENGINE_RANDOM_SOURCE_SEAM_H
#define TUMBRIL_ENGINE_RANDOM_SOURCE_SEAM_H

#include "random/random_source.h"

namespace tumbril::engine {

// Two steps at once: the same two reals and the same final state as two next_uniform calls.
std::pair<double, double> next_uniform_pair(RandomSource& source);

}  // namespace tumbril::engine

#endif
