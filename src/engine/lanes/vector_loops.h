// The loops of the vector lanes that no instruction set changes, written once: each vector
// target's file includes this header inside its own namespace, after its primitives, and so
// compiles the loops under its own attributes and over its own vectors (the habit of a
// generic file included once per target). A target supplies:
//   Reals, Indices          a vector of `width` doubles and one of `width` 32-bit integers
//   width, groups_at_once   lanes a vector, groups of vectors whose throws of one or two dice
//                           go at once (as many as fit in the registers beside the constants)
//   reals_between_looks     the path's cadence
//   TUMBRIL_LANES_INLINE    its attributes for a piece inlined into the loops, and
//   TUMBRIL_LANES_LOOP      for a loop that keeps a frame of its own
//   broadcast, hidden_zero, add, sub, mul, larger, floor_of, where_not_negative, truncate,
//   load_states, store_states, broadcast_index, add, multiply, both, larger, times_pair_row,
//   lane_offsets, store_indices, transpose, count_at, store_extremes
// and, after this header and before vector_kernels.h, its loop for the throws of one die,
// one_die_throws. Internal to the lanes.
//
// One step of a component: p = a * s is below 2^47, exact; q = floor(s * (a / m)) is
// floor(p / m) itself, since s * (a / m) is below 2^16 and within 2^-36 of p / m, while p / m
// (m prime, s and a below m) is at least 1 / m > 2^-31 away from every integer; so
// r = p - q * m is exact and is the new state, 1 .. m - 1. The chain from one state to the
// next is four operations long and nothing needs correcting afterwards.
//
// No include guard: included once in each target's file.

// Four vectors of `width` lanes per component.
constexpr int groups = 4;
constexpr int lane_count = groups * width;
static_assert(sizeof(Reals) == width * sizeof(double));
static_assert(sizeof(Indices) == width * sizeof(int32_t));
static_assert(lane_count <= most_lanes && groups % groups_at_once == 0);

// The constants of the step and the face map, each in every lane.
struct Constants {
    Reals a1, ratio1, m1, a2, ratio2, m2, combination, scale, faces, one, zero;
};

TUMBRIL_LANES_INLINE Constants constants(double faces) {
    constexpr double a1 = first_component.multiplier, m1 = first_component.modulus;
    constexpr double a2 = second_component.multiplier, m2 = second_component.modulus;
    return {broadcast(a1),
            broadcast(a1 / m1),
            broadcast(m1),
            broadcast(a2),
            broadcast(a2 / m2),
            broadcast(m2),
            broadcast(combination_modulus),
            broadcast(uniform_scale),
            broadcast(faces),
            broadcast(1.0),
            hidden_zero()};
}

// The next state, a * s modulo m.
TUMBRIL_LANES_INLINE Reals mod_step(Reals s, Reals a, Reals ratio, Reals m) {
    const Reals p = mul(s, a);
    const Reals q = floor_of(mul(s, ratio));
    return sub(p, mul(q, m));
}

// The face maps of `width` lanes before the floor and the 1.0, from their new states:
// z = s1 - s2 (plus the combination modulus when not positive), u = z * scale, then t = u * F,
// each rounded on its own. t is positive, so truncation is the floor, and the face is
// floor(t) + 1 (face_is_floor_plus_one): the throws count faces less one and leave the one to
// the offsets of their tables.
TUMBRIL_LANES_INLINE Reals scaled_face(Reals s1, Reals s2, const Constants& k) {
    // From d = s2 - s1 = -z: z is 0 - d where d is negative, else 2147483562 - d. A zero d is
    // +0.0, not negative, so z = 0 takes the correction as it must.
    const Reals d = sub(s2, s1);
    const Reals z = sub(where_not_negative(d, k.combination, k.zero), d);
    return mul(mul(z, k.scale), k.faces);
}

// The faces themselves, through t + 1.0 as the single step has it.
TUMBRIL_LANES_INLINE Indices face(Reals s1, Reals s2, const Constants& k) {
    return truncate(add(scaled_face(s1, s2, k), k.one));
}

struct VectorLanes {
    Reals s1[groups], s2[groups];
};

TUMBRIL_LANES_INLINE VectorLanes load(const LaneStates& lanes) {
    VectorLanes v;
    for (int g = 0; g < groups; ++g) {
        v.s1[g] = load_states(lanes.s1 + width * g);
        v.s2[g] = load_states(lanes.s2 + width * g);
    }
    return v;
}

TUMBRIL_LANES_INLINE void store(const VectorLanes& v, LaneStates& lanes) {
    for (int g = 0; g < groups; ++g) {
        store_states(lanes.s1 + width * g, v.s1[g]);
        store_states(lanes.s2 + width * g, v.s2[g]);
    }
}

TUMBRIL_LANES_INLINE Indices step_group(VectorLanes& v, int g, const Constants& k) {
    v.s1[g] = mod_step(v.s1[g], k.a1, k.ratio1, k.m1);
    v.s2[g] = mod_step(v.s2[g], k.a2, k.ratio2, k.m2);
    return face(v.s1[g], v.s2[g], k);
}

// One die for a group: the step, then the throw's highest die and sum so far, less one a
// die, both kept as doubles (exact integers). The floor is monotonic, so the highest die is
// the floor of the largest scaled face, taken once per throw.
TUMBRIL_LANES_INLINE void throw_die(Reals& s1, Reals& s2, Reals& highest, Reals& sum,
                                    const Constants& k) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    const Reals t = scaled_face(s1, s2, k);
    highest = larger(highest, t);
    sum = add(sum, floor_of(t));
}

// A table for the lanes: index = (highest - 1) * highest_weight + (sum - dice) * sum_weight
// + offset of the lane, from the faces less one.
struct VectorTable {
    int32_t* counts;
    Indices highest_weight, sum_weight, offset[groups];
};

// One throw of the lanes of group g, counted in every table, from its highest die and sum
// less one a die, as doubles (exact integers, or scaled faces: both are at least 0, so
// truncation is the floor). The sum's weight is 0 or 1: a mask instead of a product.
template <bool Shared>
TUMBRIL_LANES_INLINE void count_group(const VectorTable* tables, int table_count, int g,
                                      Reals highest, Reals sum) {
    const Indices h = truncate(highest), s = truncate(sum);
    for (int i = 0; i < table_count; ++i) {
        const VectorTable& table = tables[i];
        const Indices at = add(multiply(h, table.highest_weight), both(s, table.sum_weight));
        count_at<Shared>(table.counts, add(at, table.offset[g]));
    }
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
        count_at<Shared>(tables[0].counts, last);
    } else if constexpr (How == SmallCount::face) {
        count_at<Shared>(tables[0].counts, add(last, tables[0].offset[g]));
    } else {
        const Indices first = truncate(p.first);
        const Indices highest = larger(first, last), sum = add(first, last);
        if constexpr (How == SmallCount::pairs) {
            const Indices at = add(times_pair_row(first), last);
            count_at<Shared>(tables[0].counts, add(at, tables[0].offset[g]));
        } else if constexpr (How == SmallCount::joint) {
            const Indices at = add(multiply(highest, tables[0].highest_weight), sum);
            count_at<Shared>(tables[0].counts, add(at, tables[0].offset[g]));
        } else {
            count_at<Shared>(tables[0].counts, add(highest, tables[0].offset[g]));
            count_at<Shared>(tables[1].counts, add(sum, tables[1].offset[g]));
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
