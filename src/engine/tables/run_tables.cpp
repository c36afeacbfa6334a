// The seven arrays of a run, in their fixed order.
#include "tables/run_tables.h"

namespace tumbril::engine {

RunTables allocate_run_tables(const RunSettings& settings, core::MemoryBudget& budget) {
    // Sizes in the wrapping 32-bit arithmetic of the settings: answers beyond any array reach
    // the size check unchanged.
    const int32_t n = settings.dice_count, f = settings.face_count;
    const auto nf = static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(f));
    const uint64_t dice = n > 0 ? static_cast<uint64_t>(n) : 0;
    const uint64_t faces = f > 0 ? static_cast<uint64_t>(f) : 0;
    const uint64_t sums =
        n > nf ? 0
               : static_cast<uint64_t>(static_cast<uint32_t>(nf) - static_cast<uint32_t>(n) + 1u);
    RunTables tables;
    // One statement each, so the order of allocation is the order written.
    tables.dice.faces = core::allocate_run_array<int32_t>(budget, dice);
    tables.tallies.highest_die_counts =
        HighestDieCounts(core::allocate_run_array<int32_t>(budget, faces));
    tables.tallies.at_least_probabilities = core::allocate_run_array<double>(budget, faces);
    tables.tallies.previous_at_least_probabilities =
        core::allocate_run_array<double>(budget, faces);
    tables.tallies.sum_counts = core::allocate_run_array<int32_t>(budget, sums);
    tables.tallies.sum_probabilities = core::allocate_run_array<double>(budget, sums);
    tables.tallies.previous_sum_probabilities = core::allocate_run_array<double>(budget, sums);
    return tables;
}

}  // namespace tumbril::engine
