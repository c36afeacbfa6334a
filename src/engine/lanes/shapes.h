// What the vector lanes of every width share about the counting of their throws: the shapes
// of the throws of one or two dice, and the scalar steps around the vector loops. Internal to
// the engine; plain code, inlined into each path's kernels.
#ifndef TUMBRIL_ENGINE_LANES_SHAPES_H
#define TUMBRIL_ENGINE_LANES_SHAPES_H

#include "lanes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace tumbril::engine {

// How the throws of one or two dice are counted: one die by its face alone, in one table of
// weights 0 and 1 (`face_in_common` when every lane counts into the same entries); two dice
// in one table by highest die and sum (weights w and 1), or in two, one by highest die and
// one by sum; two dice of at most 16 faces by the pair of their faces, 16 a row.
enum class SmallCount { face, face_in_common, joint, split, pairs };
constexpr int32_t pair_row = 16;

// How throws of one or two dice into these tables are counted; false for any other shape.
inline bool small_count_for(const LaneTally& tally, int32_t dice, double faces, SmallCount& how) {
    const CountTable &first = tally.first, &second = tally.second;
    if (second.counts == nullptr) {
        const bool by_pairs = faces <= pair_row && !first.shared;
        how = dice == 2                ? (by_pairs ? SmallCount::pairs : SmallCount::joint)
              : first.lane_stride == 0 ? SmallCount::face_in_common
                                       : SmallCount::face;
        return dice == 1 ? first.counts_by_sum() : dice == 2 && first.counts_jointly();
    }
    how = SmallCount::split;
    return dice == 2 && first.counts_by_highest_die() && second.counts_by_sum();
}

// One more at counts[index]; atomic in a table that other threads count into as well. An
// index known not negative may come as unsigned 64-bit, whose move into the address needs no
// sign extension.
template <bool Shared, typename Index>
inline void count_entry(int32_t* counts, Index index) {
    if constexpr (Shared)
        std::atomic_ref<int32_t>(counts[index]).fetch_add(1, std::memory_order_relaxed);
    else
        ++counts[index];
}

// The pair counts of `lanes` lanes (rows of pair_row, `faces` rows a lane, faces less one)
// added into the joint table of lane copies by (highest die, sum).
inline void add_pairs(const int32_t* pairs, int lanes, const CountTable& joint, int32_t faces) {
    const int32_t per_lane = faces * pair_row;
    for (int lane = 0; lane < lanes; ++lane) {
        const int32_t* rows = pairs + lane * per_lane;
        for (int32_t a = 0; a < faces; ++a)
            for (int32_t b = 0; b < faces; ++b)
                joint.counts[joint.entry(std::max(a, b), a + b, lane)] += rows[a * pair_row + b];
    }
}

}  // namespace tumbril::engine

#endif
