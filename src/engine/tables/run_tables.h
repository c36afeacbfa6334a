// The arrays of a run: the current throw and the count and probability tables. They are
// allocated once, in a fixed order, and own their memory.
#ifndef TUMBRIL_ENGINE_RUN_TABLES_H
#define TUMBRIL_ENGINE_RUN_TABLES_H

#include "core/run_arrays.h"
#include "engine/settings.h"
#include "tables/highest_die_counts.h"

#include <cstdint>

namespace tumbril::engine {

// The current throw: faces[i] is die i + 1, each from 1 to F once generated.
struct DiceThrow {
    core::RunArray<int32_t> faces;
};

// The face tables hold k = 1 .. F at [k - 1]: the throws by highest die k, and the
// probabilities of a highest die of k or more; the sum tables hold s = N .. N * F at [s - N].
// The count tables start as zeros and are never cleared.
struct Tallies {
    HighestDieCounts highest_die_counts;
    core::RunArray<double> at_least_probabilities;
    core::RunArray<double> previous_at_least_probabilities;
    core::RunArray<int32_t> sum_counts;
    core::RunArray<double> sum_probabilities;
    core::RunArray<double> previous_sum_probabilities;
};

struct RunTables {
    DiceThrow dice;
    Tallies tallies;
};

// The seven arrays for the settings' N and F, in their fixed order: the throw, the three
// face tables, the three sum tables. Sizes follow wrapping 32-bit arithmetic, so answers
// beyond any array meet failure 179 (2^32 bytes or more) before 41 (memory the process cannot
// have). Every array reads as zeros.
RunTables allocate_run_tables(const RunSettings& settings, core::MemoryBudget& budget);

}  // namespace tumbril::engine

#endif
