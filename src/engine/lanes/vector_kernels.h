// The kernels of a vector path, written once over the loops of vector_loops.h: each vector
// target's file includes it inside its own namespace after those loops and its one_die_throws,
// under its TUMBRIL_LANES_KERNEL attributes. Internal to the lanes. No include guard.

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

TUMBRIL_LANES_KERNEL void lane_faces(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    int64_t j = 0;
    // `width` steps at a time, every group's step before the next step of any, then a
    // transpose per group turns them into runs of one lane each.
    for (; j + width <= steps; j += width) {
        Indices f[groups][width];
#pragma GCC unroll 8
        for (int r = 0; r < width; ++r)
#pragma GCC unroll 4
            for (int g = 0; g < groups; ++g) f[g][r] = step_group(v, g, k);
        for (int g = 0; g < groups; ++g) {
            transpose(f[g]);
            for (int i = 0; i < width; ++i)
                store_indices(out + (width * g + i) * steps + j, f[g][i]);
        }
    }
    for (; j < steps; ++j) {
        alignas(64) int32_t f[lane_count];
        for (int g = 0; g < groups; ++g) store_indices(f + width * g, step_group(v, g, k));
        for (int i = 0; i < lane_count; ++i) out[i * steps + j] = f[i];
    }
    store(v, lanes);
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
    for (const CountTable* table : {&tally.first, &tally.second}) {
        if (table->counts == nullptr) continue;
        VectorTable& v_table = tables[table_count++];
        v_table.counts = table->counts;
        v_table.highest_weight = broadcast_index(table->highest_weight);
        v_table.sum_weight = broadcast_index(table->sum_weight == 0 ? 0 : -1);
        for (int g = 0; g < groups; ++g)
            v_table.offset[g] = lane_offsets(width * g, table->lane_stride);
    }
    if (tally.first.shared || tally.second.shared)
        throws_by_dice<true>(v, throws, dice, faces, k, tables, table_count, tally);
    else
        throws_by_dice<false>(v, throws, dice, faces, k, tables, table_count, tally);
    store(v, lanes);
}
