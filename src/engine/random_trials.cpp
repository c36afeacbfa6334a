// Statistical mode through the lanes: the throws of a run go out in chunks of 16 runs of
// contiguous throws, one run per lane, and the few throws left over take the single step.
#include "driver/driver.h"
#include "engine/fast_trials.h"

#include <algorithm>

namespace {

// Dice per lane and chunk: a chunk is about 2^17 reals, a tenth of a millisecond, between
// looks at the interrupt flag and new lane starts.
constexpr int64_t dice_per_lane_chunk = 8192;

// Small tables get one copy per lane: consecutive increments of one entry would otherwise
// wait for each other's stores (2d6 has 11 sums). bench/throws_bench.cpp measures the limit.
constexpr int32_t private_table_limit = 512;
alignas(64) int32_t private_highest[lane_count * private_table_limit];
alignas(64) int32_t private_sums[lane_count * private_table_limit];

// Adds the lanes' copies into the table and clears them.
void merge_copies(int32_t* table, int32_t* copies, int32_t size) {
    for (int lane = 0; lane < lane_count; ++lane) {
        int32_t* copy = copies + lane * size;
        for (int32_t i = 0; i < size; ++i) table[i] += copy[i];
        std::fill(copy, copy + size, 0);
    }
}

}  // namespace

void random_trials_bulk(TrialEngine& engine, int64_t throws, BulkPath path) {
    Tallies& t = engine.tallies;
    const int32_t dice = t.dice_count;
    if (dice == 0) {  // no reals are drawn; every throw has the sum 0
        t.sum_counts[0] += static_cast<int32_t>(throws);
        return;
    }
    const int32_t sum_size = static_cast<int32_t>(t.sum_size);
    const bool own_highest = t.face_count <= private_table_limit;
    const bool own_sums = sum_size <= private_table_limit;
    const LaneTally tally{own_highest ? private_highest : t.at_least_counts,
                          own_highest ? t.face_count : 0, own_sums ? private_sums : t.sum_counts,
                          own_sums ? sum_size : 0};
    const int64_t most_per_lane = std::max<int64_t>(1, dice_per_lane_chunk / dice);
    while (throws >= lane_count) {
        const int64_t per_lane = std::min(most_per_lane, throws / lane_count);
        LaneStates lanes = lane_starts(engine.random, static_cast<uint64_t>(per_lane * dice));
        lane_throws(path, lanes, per_lane, dice, engine.faces, tally);
        engine.random = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        throws -= per_lane * lane_count;
        check_interrupt();
    }
    if (own_highest) merge_copies(t.at_least_counts, private_highest, t.face_count);
    if (own_sums) merge_copies(t.sum_counts, private_sums, sum_size);
    for (; throws > 0; --throws) {
        random_throw(engine.random, engine.dice, engine.faces);
        tally_by_highest(t, engine.dice);
    }
}
