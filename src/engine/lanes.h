// Block lanes of the random source: many reals at once, exactly the single-step sequence.
// Internal to the engine.
//
// Sixteen lanes each own a contiguous run of the sequence. A lane starts at its run by jumping
// ahead (multiplying the state by a power of the multiplier) and then steps by the multiplier
// itself, so a throw's dice stay in one lane and every product stays below 2^47: exact in a
// double, which lets the vector path reduce it with double arithmetic. The face map stays
// multiply, then add, then truncate, never fused; the AVX2 throws add the 1 to the truncated
// product instead, where face_is_floor_plus_one says that is the same face.
#ifndef TUMBRIL_ENGINE_LANES_H
#define TUMBRIL_ENGINE_LANES_H

#include "core/interrupt_cadence.h"
#include "engine/random_source.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

constexpr int lane_count = 16;
// The interrupt cadences count the lanes' work in sixteenths; the extremes' sums stay exact in
// a double for chunks of that many steps.
static_assert(lane_count * core::dice_per_lane_between_looks == core::reals_between_looks);
static_assert(core::dice_per_lane_between_looks <= int64_t{1} << 16);

// The state of every lane.
struct LaneStates {
    alignas(32) int32_t s1[lane_count];
    alignas(32) int32_t s2[lane_count];
};

// A table that counts the throws of the lanes: a throw of lane l with highest die h and sum s
// adds one at counts[(h - 1) * highest_weight + (s - dice) * sum_weight + l * lane_stride].
// A lane stride of 0 counts every lane into the same entries. The sum's weight is 0 or 1.
// A shared table, which other threads count into as well, takes atomic increments.
struct CountTable {
    int32_t* counts = nullptr;
    int32_t highest_weight = 0;
    int32_t sum_weight = 0;
    int32_t lane_stride = 0;
    bool shared = false;
};

// One more at counts[index], atomic where the table is shared. Relaxed order is enough: the
// counts are read only after the threads have been joined.
inline void count_one(const CountTable& table, int64_t index) {
    if (table.shared)
        std::atomic_ref<int32_t>(table.counts[index]).fetch_add(1, std::memory_order_relaxed);
    else
        ++table.counts[index];
}

// Every throw is counted in both tables; a second table without counts is left out.
struct LaneTally {
    CountTable first;
    CountTable second;
};

// The implementations of the lanes.
enum class BulkPath { portable, avx2 };

// True when this processor can run the path.
bool bulk_path_available(BulkPath path);
// The fastest available path, chosen once at run time.
BulkPath best_bulk_path();

// Lane l starts l * stride steps after `source`.
LaneStates lane_starts(RandomSource source, uint64_t stride);
// The state of one lane.
RandomSource lane_state(const LaneStates& lanes, int lane);

// Each lane takes `steps` steps (at most 2^16, the lanes' cadence); highest[l] and sum[l] get
// the largest face and the sum of the faces of lane l.
void lane_extremes(BulkPath path, LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                   int64_t* sum);
// Each lane makes `throws` throws of `dice` dice (at least 1), each counted in `tally`.
// Looks at the interrupt flag every core::dice_per_lane_between_looks dice, and returns at
// once when it is up (the lanes and counts are then of no use: the caller stops too).
void lane_throws(BulkPath path, LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                 const LaneTally& tally);

}  // namespace tumbril::engine

#endif
