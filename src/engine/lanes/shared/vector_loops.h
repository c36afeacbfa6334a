// The counting loops of the vector lanes, which no instruction set changes, written once over
// the target's primitives and the steps of vector_steps.h: each vector target's file includes
// this header inside its own namespace and its region (lanes/<target>/begin.h), after
// vector_steps.h. Internal to the lanes. No include guard.
#include "lanes/shared/in_region.h"

// A count table (CountTable) in the target's vectors: its weights in every lane, the sum's
// weight as a mask (0 or all ones, for a weight of 0 or 1), and the offsets of each group's
// lanes.
struct VectorTable {
    int32_t* counts;
    Indices highest_weight, sum_weight, offset[groups];
};

// `table` in the target's vectors, into `v` (in place: a copy costs the kernel its frame).
TUMBRIL_LANES_INLINE void fill_vector_table(VectorTable& v, const CountTable& table) {
    v.counts = table.counts;
    v.highest_weight = broadcast_index(table.highest_weight);
    v.sum_weight = broadcast_index(table.sum_weight == 0 ? 0 : -1);
    for (int g = 0; g < groups; ++g) v.offset[g] = lane_offsets(width * g, table.lane_stride);
}

// What a loop knows of a table's weights before it runs: nothing (the throws of many dice),
// or its encoding (CountTable's by_highest_die, by_sum, joint), which spares a product or a
// mask; and whether its lanes count into entries of their own (a lane stride) or in common.
enum class Weights { any, by_highest_die, by_sum, joint };

// CountTable::entry in vectors: each lane's entry in `table` for a throw of group g whose
// highest die and sum, less one a die, are `highest` and `sum`.
template <Weights known, bool per_lane = true>
TUMBRIL_LANES_INLINE Indices entry(const VectorTable& table, int g, Indices highest, Indices sum) {
    Indices at;
    if constexpr (known == Weights::by_highest_die)
        at = highest;
    else if constexpr (known == Weights::by_sum)
        at = sum;
    else if constexpr (known == Weights::joint)
        at = add(multiply(highest, table.highest_weight), sum);
    else
        at = add(multiply(highest, table.highest_weight), both(sum, table.sum_weight));
    if constexpr (per_lane) at = add(at, table.offset[g]);
    return at;
}

// Adds one at each of the vector's entries through general registers: every pair of them
// moved out first, then counted in lane order.
template <bool Shared, int... pair>
TUMBRIL_LANES_INLINE void count_at(int32_t* counts, Indices index,
                                   std::integer_sequence<int, pair...>) {
    const uint64_t two[] = {index_pair<pair>(index)...};
    ((count_entry<Shared>(counts, static_cast<int32_t>(two[pair])),
      count_entry<Shared>(counts, static_cast<int32_t>(two[pair] >> 32))),
     ...);
}
template <bool Shared>
TUMBRIL_LANES_INLINE void count_at(int32_t* counts, Indices index) {
    count_at<Shared>(counts, index, std::make_integer_sequence<int, width / 2>{});
}

// One throw of the lanes of group g, counted in every table, from its highest die and sum
// less one a die, as doubles (exact integers, or scaled faces: both are at least 0, so
// truncation is the floor). The sum's weight is 0 or 1: a mask instead of a product.
template <bool Shared>
TUMBRIL_LANES_INLINE void count_group(const VectorTable* tables, int table_count, int g,
                                      Reals highest, Reals sum) {
    const Indices h = truncate(highest), s = truncate(sum);
    for (int i = 0; i < table_count; ++i)
        count_at<Shared>(tables[i].counts, entry<Weights::any>(tables[i], g, h, s));
}

// A throw of one or two dice for a group, made in two halves: `advance` takes its steps and
// maps every die but the last, `count_pending` maps the last die and counts the throw. The
// loop advances each group's next throw before it counts the current one, so that the long
// chains of the steps are under way while the counting waits for their results.
struct PendingThrow {
    Reals s1, s2;  // the states of the throw's last die
    Reals first;   // the scaled face of the first of two dice
};

template <int Dice>
TUMBRIL_LANES_INLINE PendingThrow advance(Reals s1, Reals s2, const Constants& k) {
    PendingThrow p{};
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    if constexpr (Dice == 2) {
        p.first = scaled_face(s1, s2, k);
        s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
        s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    }
    p.s1 = s1, p.s2 = s2;
    return p;
}

template <SmallCount How, bool Shared>
TUMBRIL_LANES_INLINE void count_pending(const PendingThrow& p, const Constants& k,
                                        const VectorTable* tables, int g) {
    const Indices last = truncate(scaled_face(p.s1, p.s2, k));
    if constexpr (How == SmallCount::face_in_common) {
        count_at<Shared>(tables[0].counts, entry<Weights::by_sum, false>(tables[0], g, last, last));
    } else if constexpr (How == SmallCount::face) {
        count_at<Shared>(tables[0].counts, entry<Weights::by_sum>(tables[0], g, last, last));
    } else {
        const Indices first = truncate(p.first);
        const Indices highest = larger(first, last), sum = add(first, last);
        if constexpr (How == SmallCount::pairs) {
            // The pair table of pair_throws: a row of pair_row a first face.
            const Indices at = add(times_pair_row(first), last);
            count_at<Shared>(tables[0].counts, add(at, tables[0].offset[g]));
        } else if constexpr (How == SmallCount::joint) {
            count_at<Shared>(tables[0].counts, entry<Weights::joint>(tables[0], g, highest, sum));
        } else {
            count_at<Shared>(tables[0].counts,
                             entry<Weights::by_highest_die>(tables[0], g, highest, sum));
            count_at<Shared>(tables[1].counts, entry<Weights::by_sum>(tables[1], g, highest, sum));
        }
    }
}

// The throws of one or two dice, groups_at_once groups at a time, each pending throw in a
// register of its own.
template <SmallCount How, bool Shared>
TUMBRIL_LANES_LOOP void small_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                     const VectorTable* tables) {
    constexpr int Dice = How == SmallCount::face || How == SmallCount::face_in_common ? 1 : 2;
    if (throws == 0) return;
    for (int g = 0; g < groups; g += groups_at_once) {
        PendingThrow p[groups_at_once];
#pragma GCC unroll 4
        for (int i = 0; i < groups_at_once; ++i) p[i] = advance<Dice>(v.s1[g + i], v.s2[g + i], k);
        for (int64_t t = 1; t < throws; ++t) {
#pragma GCC unroll 4
            for (int i = 0; i < groups_at_once; ++i) {
                const PendingThrow next = advance<Dice>(p[i].s1, p[i].s2, k);
                count_pending<How, Shared>(p[i], k, tables, g + i);
                p[i] = next;
            }
        }
#pragma GCC unroll 4
        for (int i = 0; i < groups_at_once; ++i) {
            count_pending<How, Shared>(p[i], k, tables, g + i);
            v.s1[g + i] = p[i].s1, v.s2[g + i] = p[i].s2;
        }
    }
}

// Two groups' throws of any number of dice, die after die: four independent chains are
// enough to keep the units busy, and their states and running values fit in the registers
// beside the constants (four groups at once spill to memory and run no faster).
// Returns false, with the throw unfinished, when an interrupt has arrived.
template <bool Shared>
TUMBRIL_LANES_INLINE bool two_group_throws(Reals& a1, Reals& a2, Reals& b1, Reals& b2, int32_t dice,
                                           const Constants& k, const VectorTable* tables,
                                           int table_count, int g, int32_t& dice_since_check) {
    Reals ha = broadcast(0.0), hb = ha, sa = ha, sb = ha;
    for (int32_t d = 0; d < dice; ++d) {
        throw_die(a1, a2, ha, sa, k);
        throw_die(b1, b2, hb, sb, k);
        if (++dice_since_check == reals_between_looks / lane_count) {
            dice_since_check = 0;
            if (core::interrupt_pending()) return false;
        }
    }
    count_group<Shared>(tables, table_count, g, ha, sa);
    count_group<Shared>(tables, table_count, g + 1, hb, sb);
    return true;
}

// The throws of any number of dice. Looks at the interrupt flag at the lanes' cadence, in
// dice of a group.
template <bool Shared>
TUMBRIL_LANES_LOOP void many_throws(VectorLanes& v, int64_t throws, int32_t dice,
                                    const Constants& k, const VectorTable* tables,
                                    int table_count) {
    // Two groups' throws, then the other two's: only four states are live at a time.
    int32_t dice_since_check = 0;
    for (int g = 0; g < groups; g += 2) {
        Reals a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        bool interrupted = false;
        for (int64_t t = 0; t < throws && !interrupted; ++t)
            interrupted = !two_group_throws<Shared>(a1, a2, b1, b2, dice, k, tables, table_count, g,
                                                    dice_since_check);
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        if (interrupted) return;
    }
}

// Throws of two dice of at most 16 faces into a joint table of lane copies: counted by the
// pair of their faces, which needs neither their highest die nor their sum, in a table of
// this call's own, and added into the joint table at the end.
TUMBRIL_LANES_LOOP void pair_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                    const CountTable& joint, int32_t faces) {
    // A lane's rows are those of its first die's faces; only they are cleared.
    const int32_t per_lane = faces * pair_row;
    alignas(64) int32_t pairs[lane_count * pair_row * pair_row];
    std::fill_n(pairs, lane_count * per_lane, 0);
    VectorTable table{pairs, {}, {}, {}};
    for (int g = 0; g < groups; ++g) table.offset[g] = lane_offsets(width * g, per_lane);
    small_throws<SmallCount::pairs, false>(v, throws, k, &table);
    add_pairs(pairs, lane_count, joint, faces);
}
