// The kernels of a vector path, written once over the loops of vector_loops.h: each vector
// target's file includes it inside its own namespace and its region (lanes/<target>/begin.h)
// after those loops and its one_die_throws, under its TUMBRIL_LANES_KERNEL attributes.
// Internal to the lanes. No include guard.
#include "lanes/shared/in_region.h"

// The target's own loop for the throws of one die.
static_assert(
    []<typename Shared = std::true_type>() {
        return requires {
            static_cast<void (*)(VectorLanes&, int64_t, const Constants&, const VectorTable&)>(
                &one_die_throws<SmallCount::face, Shared::value>);
        };
    }(),
    "the target's one_die_throws<SmallCount, bool> is not "
    "void (*)(VectorLanes&, int64_t, const Constants&, const VectorTable&)");

// The throws of the lanes, by the number of dice and the tables.
template <bool Shared>
TUMBRIL_LANES_INLINE void throws_by_dice(VectorLanes& v, int64_t throws, int32_t dice, double faces,
                                         const Constants& k, const VectorTable* tables,
                                         int table_count, const LaneTally& tally) {
    // One or two dice a throw: the caller's chunks, of at most the lanes' cadence in dice a
    // lane, then look at the interrupt flag often enough.
    SmallCount how{};
    if (!small_count_for(tally, dice, faces, how))
        return many_throws<Shared>(v, throws, dice, k, tables, table_count);
    switch (how) {
    case SmallCount::face: return one_die_throws<SmallCount::face, Shared>(v, throws, k, tables[0]);
    case SmallCount::face_in_common:
        return one_die_throws<SmallCount::face_in_common, Shared>(v, throws, k, tables[0]);
    case SmallCount::joint: return small_throws<SmallCount::joint, Shared>(v, throws, k, tables);
    case SmallCount::split: return small_throws<SmallCount::split, Shared>(v, throws, k, tables);
    case SmallCount::pairs:
        return pair_throws(v, throws, k, tally.first, static_cast<int32_t>(faces));
    }
}

// The largest faces (less one, as doubles) and the sums of a vector's lanes after `steps` dice
// (the sums less one a die, exact integers in doubles). The sums go through memory, a
// conversion each (AVX2 has none of doubles to 64-bit integers in vectors): once a call.
TUMBRIL_LANES_INLINE void store_extremes(int32_t* highest, int64_t* sum, Reals h, Reals s,
                                         int64_t steps) {
    store_indices(highest, add(truncate(h), broadcast_index(1)));
    alignas(64) double sums[width];
    store_reals(sums, s);
    for (int i = 0; i < width; ++i) sum[i] = static_cast<int64_t>(sums[i]) + steps;
}

TUMBRIL_LANES_KERNEL void lane_extremes(LaneStates& lanes, int64_t steps, double faces,
                                        int32_t* highest, int64_t* sum) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    // Two groups at a time, as for the throws of many dice; each lane's sum stays an exact
    // integer in a double (below 2^47 for 2^16 steps).
    for (int g = 0; g < groups; g += 2) {
        Reals a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        Reals ha = broadcast(0.0), hb = ha, sa = ha, sb = ha;
        for (int64_t j = 0; j < steps; ++j) {
            throw_die(a1, a2, ha, sa, k);
            throw_die(b1, b2, hb, sb, k);
        }
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        store_extremes(highest + width * g, sum + width * g, ha, sa, steps);
        store_extremes(highest + width * (g + 1), sum + width * (g + 1), hb, sb, steps);
    }
    store(v, lanes);
}

TUMBRIL_LANES_KERNEL void lane_throws(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                                      const LaneTally& tally) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    VectorTable tables[2];
    int table_count = 0;
    for (const CountTable* table : {&tally.first, &tally.second})
        if (table->counts != nullptr) fill_vector_table(tables[table_count++], *table);
    if (tally.first.shared || tally.second.shared)
        throws_by_dice<true>(v, throws, dice, faces, k, tables, table_count, tally);
    else
        throws_by_dice<false>(v, throws, dice, faces, k, tables, table_count, tally);
    store(v, lanes);
}
