// Systematic mode's fast path: the whole enumeration in blocks of echo lines. Internal to the
// engine.
#ifndef TUMBRIL_ENGINE_ALL_COMBINATIONS_H
#define TUMBRIL_ENGINE_ALL_COMBINATIONS_H

#include "core/destination.h"
#include "tables/highest_die_counts.h"

#include <cstdint>
#include <span>

namespace tumbril::engine {

// The whole enumeration of systematic mode, throws 1 .. F^N (F^N at most 2147483647), each
// echoed to `out` exactly as echo_combination would and counted by highest die in `highest`
// and by sum in `sums`. Leaves the throw at the last combination.
void all_combinations(HighestDieCounts& highest, std::span<int32_t> sums, std::span<int32_t> dice,
                      int32_t face_count, core::Destination& out);

}  // namespace tumbril::engine

#endif
