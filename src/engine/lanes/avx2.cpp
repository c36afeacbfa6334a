// The lanes with AVX2: four vectors of four lanes per component, states held as exact integers
// in doubles. Compiled for AVX2 through function attributes only, never FMA, and chosen at run
// time; the whole project builds with -ffp-contract=off, so no multiply and add are fused.
//
// One step of a component: p = a * s is below 2^47, exact; q = floor(s * (a / m)) is
// floor(p / m) itself, since s * (a / m) is below 2^16 and within 2^-36 of p / m, while p / m
// (m prime, s and a below m) is at least 1 / m > 2^-31 away from every integer; so
// r = p - q * m is exact and is the new state, 1 .. m - 1. The chain from one state to the
// next is four operations long and nothing needs correcting afterwards.
#if defined(__x86_64__)

#include "core/interrupts.h"
#include "shapes.h"
#include "targets.h"

#include <algorithm>
#include <immintrin.h>

namespace tumbril::engine::avx2 {

#define TUMBRIL_AVX2 __attribute__((target("avx2")))
#define TUMBRIL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

constexpr int lane_count = 16;
constexpr int64_t reals_between_looks = core::reals_between_looks;

struct Constants {
    __m256d a1, ratio1, m1, a2, ratio2, m2, combination, scale, faces, one, zero;
};

TUMBRIL_AVX2_INLINE Constants constants(double faces) {
    // The compiler must not see that `zero` is zero: it would turn the one blend that picks
    // between it and 2147483562 into a compare and a mask, two operations instead of one.
    __m256d zero = _mm256_setzero_pd();
    asm("" : "+x"(zero));
    constexpr double a1 = first_component.multiplier, m1 = first_component.modulus;
    constexpr double a2 = second_component.multiplier, m2 = second_component.modulus;
    return {_mm256_set1_pd(a1),    _mm256_set1_pd(a1 / m1),
            _mm256_set1_pd(m1),    _mm256_set1_pd(a2),
            _mm256_set1_pd(a2 / m2), _mm256_set1_pd(m2),
            _mm256_set1_pd(combination_modulus), _mm256_set1_pd(uniform_scale),
            _mm256_set1_pd(faces), _mm256_set1_pd(1.0),
            zero};
}

// The next state, a * s modulo m.
TUMBRIL_AVX2_INLINE __m256d mod_step(__m256d s, __m256d a, __m256d ratio, __m256d m) {
    __m256d p = _mm256_mul_pd(s, a);
    __m256d q = _mm256_round_pd(_mm256_mul_pd(s, ratio), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    return _mm256_sub_pd(p, _mm256_mul_pd(q, m));
}

// The face maps of four lanes before the floor and the 1.0, from their new states:
// z = s1 - s2 (plus the combination modulus when not positive), u = z * scale, then t = u * F,
// each rounded on its own. t is positive, so truncation is the floor, and the face is
// floor(t) + 1 (face_is_floor_plus_one): the throws count faces less one and leave the one to
// the offsets of their tables.
TUMBRIL_AVX2_INLINE __m256d scaled_face4(__m256d s1, __m256d s2, const Constants& k) {
    // From d = s2 - s1 = -z: z is 0 - d where d is negative, else 2147483562 - d. A zero d is
    // +0.0, sign bit clear, so z = 0 takes the correction as it must.
    __m256d d = _mm256_sub_pd(s2, s1);
    __m256d z = _mm256_sub_pd(_mm256_blendv_pd(k.combination, k.zero, d), d);
    __m256d u = _mm256_mul_pd(z, k.scale);
    return _mm256_mul_pd(u, k.faces);
}

// The faces themselves, through t + 1.0 as the single step has it.
TUMBRIL_AVX2_INLINE __m128i face4(__m256d r1, __m256d r2, const Constants& k) {
    return _mm256_cvttpd_epi32(_mm256_add_pd(scaled_face4(r1, r2, k), k.one));
}

struct VectorLanes {
    __m256d s1[4], s2[4];
};

TUMBRIL_AVX2_INLINE VectorLanes load(const LaneStates& lanes) {
    VectorLanes v;
    for (int g = 0; g < 4; ++g) {
        v.s1[g] = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.s1 + 4 * g)));
        v.s2[g] = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.s2 + 4 * g)));
    }
    return v;
}

TUMBRIL_AVX2_INLINE void store(const VectorLanes& v, LaneStates& lanes) {
    for (int g = 0; g < 4; ++g) {
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.s1 + 4 * g),
                        _mm256_cvttpd_epi32(v.s1[g]));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.s2 + 4 * g),
                        _mm256_cvttpd_epi32(v.s2[g]));
    }
}

TUMBRIL_AVX2_INLINE __m128i step_group(VectorLanes& v, int g, const Constants& k) {
    v.s1[g] = mod_step(v.s1[g], k.a1, k.ratio1, k.m1);
    v.s2[g] = mod_step(v.s2[g], k.a2, k.ratio2, k.m2);
    return face4(v.s1[g], v.s2[g], k);
}

}  // namespace

TUMBRIL_AVX2 void lane_faces(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    int64_t j = 0;
    // Four steps at a time: a 4 x 4 transpose turns four steps of four lanes into four runs
    // of one lane each.
    for (; j + 4 <= steps; j += 4) {
        __m128 f[4][4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
#pragma GCC unroll 4
            for (int g = 0; g < 4; ++g) f[g][r] = _mm_castsi128_ps(step_group(v, g, k));
        for (int g = 0; g < 4; ++g) {
            _MM_TRANSPOSE4_PS(f[g][0], f[g][1], f[g][2], f[g][3]);
            for (int i = 0; i < 4; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (4 * g + i) * steps + j),
                                 _mm_castps_si128(f[g][i]));
        }
    }
    for (; j < steps; ++j) {
        alignas(16) int32_t f[lane_count];
        for (int g = 0; g < 4; ++g)
            _mm_store_si128(reinterpret_cast<__m128i*>(f + 4 * g), step_group(v, g, k));
        for (int i = 0; i < lane_count; ++i) out[i * steps + j] = f[i];
    }
    store(v, lanes);
}

namespace {

// One die for four lanes: the step, then the throw's highest die and sum so far, less one a
// die, both kept as doubles (exact integers). The floor is monotonic, so the highest die is
// the floor of the largest scaled face, taken once per throw.
TUMBRIL_AVX2_INLINE void throw_die(__m256d& s1, __m256d& s2, __m256d& highest, __m256d& sum,
                                   const Constants& k) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    __m256d t = scaled_face4(s1, s2, k);
    highest = _mm256_max_pd(highest, t);
    sum = _mm256_add_pd(sum, _mm256_round_pd(t, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
}

// Tried, no faster: the index formed in doubles with one conversion; the index arithmetic in
// general registers (slower); the dice loop unrolled twice (40% slower: it spills); the face
// stream two groups at a time; the throws of one or two dice four groups at a time (1d1000 35%
// to twice as slow: the states spill); lane copies of 1000 entries for 1d1000 (twice as slow:
// 64 KiB is beyond the first-level cache); the quotient's floor by adding and subtracting
// 2^52 - 1/2 and 2^52 instead of the rounding instruction (the face stream 5 to 10% slower,
// the throws slower from the spilled constants). Faster: one die counted by its face alone
// (1d1000 12%); the 1.0 left to the tables' offsets (9%); the next throw advanced before the
// current one is counted (8%); two dice counted by their faces as integers, by the shape of
// their tables (5%).
// A table for four lanes: index = (highest - 1) * highest_weight + (sum - dice) * sum_weight
// + offset of the lane, from the faces less one.
struct VectorTable {
    int32_t* counts;
    __m128i highest_weight, sum_weight, offset[4];
};

// Adds one at each of the four entries.
template <bool Shared>
TUMBRIL_AVX2_INLINE void count_at(const VectorTable& table, __m128i index) {
    // Through general registers: a vector store read back as four scalars would wait for the
    // store.
    const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    const auto high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
    count_entry<Shared>(table.counts, static_cast<int32_t>(low));
    count_entry<Shared>(table.counts, static_cast<int32_t>(low >> 32));
    count_entry<Shared>(table.counts, static_cast<int32_t>(high));
    count_entry<Shared>(table.counts, static_cast<int32_t>(high >> 32));
}

// The sum's weight is 0 or 1: a mask instead of a product.
template <bool Shared>
TUMBRIL_AVX2_INLINE void count4(const VectorTable& table, int g, __m128i highest, __m128i sum) {
    __m128i at = _mm_add_epi32(_mm_mullo_epi32(highest, table.highest_weight),
                               _mm_and_si128(sum, table.sum_weight));
    count_at<Shared>(table, _mm_add_epi32(at, table.offset[g]));
}

// One throw of the four lanes of group g, counted in every table, from its highest die and
// sum less one a die, as doubles (exact integers, or scaled faces: both are at least 0, so
// truncation is the floor).
template <bool Shared>
TUMBRIL_AVX2_INLINE void count_group(const VectorTable* tables, int table_count, int g,
                                     __m256d highest, __m256d sum) {
    const __m128i h = _mm256_cvttpd_epi32(highest), s = _mm256_cvttpd_epi32(sum);
    count4<Shared>(tables[0], g, h, s);
    if (table_count == 2) count4<Shared>(tables[1], g, h, s);
}

// A throw of one or two dice for four lanes, made in two halves: `advance` takes its steps
// and maps every die but the last, `count_pending` maps the last die and counts the throw.
// The loop advances each group's next throw before it counts the current one, so that the
// long chains of the steps are under way while the counting waits for their results.
struct PendingThrow {
    __m256d s1, s2;  // the states of the throw's last die
    __m256d first;   // the scaled face of the first of two dice
};

template <int Dice>
TUMBRIL_AVX2_INLINE PendingThrow advance(__m256d s1, __m256d s2, const Constants& k) {
    PendingThrow p{};
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    if constexpr (Dice == 2) {
        p.first = scaled_face4(s1, s2, k);
        s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
        s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    }
    p.s1 = s1, p.s2 = s2;
    return p;
}

template <SmallCount How, bool Shared>
TUMBRIL_AVX2_INLINE void count_pending(const PendingThrow& p, const Constants& k,
                                       const VectorTable* tables, int g) {
    const __m128i last = _mm256_cvttpd_epi32(scaled_face4(p.s1, p.s2, k));
    if constexpr (How == SmallCount::face_in_common) {
        count_at<Shared>(tables[0], last);
    } else if constexpr (How == SmallCount::face) {
        count_at<Shared>(tables[0], _mm_add_epi32(last, tables[0].offset[g]));
    } else {
        const __m128i first = _mm256_cvttpd_epi32(p.first);
        const __m128i highest = _mm_max_epi32(first, last), sum = _mm_add_epi32(first, last);
        if constexpr (How == SmallCount::pairs) {
            static_assert(pair_row == 1 << 4);
            const __m128i at = _mm_add_epi32(_mm_slli_epi32(first, 4), last);
            count_at<Shared>(tables[0], _mm_add_epi32(at, tables[0].offset[g]));
        } else if constexpr (How == SmallCount::joint) {
            const __m128i weighed = _mm_mullo_epi32(highest, tables[0].highest_weight);
            const __m128i at = _mm_add_epi32(weighed, sum);
            count_at<Shared>(tables[0], _mm_add_epi32(at, tables[0].offset[g]));
        } else {
            count_at<Shared>(tables[0], _mm_add_epi32(highest, tables[0].offset[g]));
            count_at<Shared>(tables[1], _mm_add_epi32(sum, tables[1].offset[g]));
        }
    }
}

// The throws of one or two dice, two groups at a time, in named variables so that their
// states stay in registers.
template <SmallCount How, bool Shared>
TUMBRIL_AVX2_INLINE void small_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                      const VectorTable* tables) {
    constexpr int Dice = How == SmallCount::face || How == SmallCount::face_in_common ? 1 : 2;
    if (throws == 0) return;
    for (int g = 0; g < 4; g += 2) {
        PendingThrow a = advance<Dice>(v.s1[g], v.s2[g], k);
        PendingThrow b = advance<Dice>(v.s1[g + 1], v.s2[g + 1], k);
        for (int64_t t = 1; t < throws; ++t) {
            const PendingThrow next_a = advance<Dice>(a.s1, a.s2, k);
            count_pending<How, Shared>(a, k, tables, g);
            a = next_a;
            const PendingThrow next_b = advance<Dice>(b.s1, b.s2, k);
            count_pending<How, Shared>(b, k, tables, g + 1);
            b = next_b;
        }
        count_pending<How, Shared>(a, k, tables, g);
        count_pending<How, Shared>(b, k, tables, g + 1);
        v.s1[g] = a.s1, v.s1[g + 1] = b.s1, v.s2[g] = a.s2, v.s2[g + 1] = b.s2;
    }
}

// Two groups' throws of any number of dice, die after die: four independent chains are
// enough to keep the units busy, and their states and running values fit in the registers
// beside the constants (four groups at once spill to memory and run no faster).
// Returns false, with the throw unfinished, when an interrupt has arrived.
template <bool Shared>
TUMBRIL_AVX2_INLINE bool two_group_throws(__m256d& a1, __m256d& a2, __m256d& b1, __m256d& b2,
                                          int32_t dice, const Constants& k,
                                          const VectorTable* tables, int table_count, int g,
                                          int32_t& dice_since_check) {
    __m256d ha = _mm256_setzero_pd(), hb = ha, sa = ha, sb = ha;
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
TUMBRIL_AVX2_INLINE void many_throws(VectorLanes& v, int64_t throws, int32_t dice,
                                     const Constants& k, const VectorTable* tables,
                                     int table_count) {
    // Two groups' throws, then the other two's: only four states are live at a time.
    int32_t dice_since_check = 0;
    for (int g = 0; g < 4; g += 2) {
        __m256d a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        bool interrupted = false;
        for (int64_t t = 0; t < throws && !interrupted; ++t)
            interrupted = !two_group_throws<Shared>(a1, a2, b1, b2, dice, k, tables,
                                                    table_count, g, dice_since_check);
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        if (interrupted) return;
    }
}

// Throws of two dice of at most 16 faces into a joint table of lane copies: counted by the
// pair of their faces, which needs neither their highest die nor their sum, in a table of
// this call's own, and added into the joint table at the end.
TUMBRIL_AVX2_INLINE void pair_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                     const CountTable& joint, int32_t faces) {
    // A lane's rows are those of its first die's faces; only they are cleared.
    const int32_t per_lane = faces * pair_row;
    alignas(64) int32_t pairs[lane_count * pair_row * pair_row];
    std::fill_n(pairs, lane_count * per_lane, 0);
    VectorTable table{pairs, {}, {}, {}};
    for (int g = 0; g < 4; ++g)
        table.offset[g] = _mm_setr_epi32((4 * g) * per_lane, (4 * g + 1) * per_lane,
                                         (4 * g + 2) * per_lane, (4 * g + 3) * per_lane);
    small_throws<SmallCount::pairs, false>(v, throws, k, &table);
    add_pairs(pairs, lane_count, joint, faces);
}

// The throws of the lanes, by the number of dice and the tables.
template <bool Shared>
TUMBRIL_AVX2_INLINE void throws_by_dice(VectorLanes& v, int64_t throws, int32_t dice,
                                        double faces, const Constants& k,
                                        const VectorTable* tables, int table_count,
                                        const LaneTally& tally) {
    // One or two dice a throw: the caller's chunks, of at most the lanes' cadence in dice a
    // lane, then look at the interrupt flag often enough.
    SmallCount how{};
    if (!small_count_for(tally, dice, faces, how))
        return many_throws<Shared>(v, throws, dice, k, tables, table_count);
    switch (how) {
    case SmallCount::face: return small_throws<SmallCount::face, Shared>(v, throws, k, tables);
    case SmallCount::face_in_common:
        return small_throws<SmallCount::face_in_common, Shared>(v, throws, k, tables);
    case SmallCount::joint: return small_throws<SmallCount::joint, Shared>(v, throws, k, tables);
    case SmallCount::split: return small_throws<SmallCount::split, Shared>(v, throws, k, tables);
    case SmallCount::pairs:
        return pair_throws(v, throws, k, tally.first, static_cast<int32_t>(faces));
    }
}

}  // namespace

TUMBRIL_AVX2 void lane_extremes(LaneStates& lanes, int64_t steps, double faces,
                                     int32_t* highest, int64_t* sum) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    // Two groups at a time, as for the throws of many dice; each lane's sum stays an exact
    // integer in a double (below 2^47 for 2^16 steps).
    for (int g = 0; g < 4; g += 2) {
        __m256d a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        __m256d ha = _mm256_setzero_pd(), hb = ha, sa = ha, sb = ha;
        for (int64_t j = 0; j < steps; ++j) {
            throw_die(a1, a2, ha, sa, k);
            throw_die(b1, b2, hb, sb, k);
        }
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        const __m128i one = _mm_set1_epi32(1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highest + 4 * g),
                         _mm_add_epi32(_mm256_cvttpd_epi32(ha), one));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(highest + 4 * g + 4),
                         _mm_add_epi32(_mm256_cvttpd_epi32(hb), one));
        alignas(32) double sums[8];
        _mm256_store_pd(sums, sa);
        _mm256_store_pd(sums + 4, sb);
        for (int i = 0; i < 8; ++i) sum[4 * g + i] = static_cast<int64_t>(sums[i]) + steps;
    }
    store(v, lanes);
}

TUMBRIL_AVX2 void lane_throws(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                                   const LaneTally& tally) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    VectorTable tables[2];
    int table_count = 0;
    for (const CountTable* table : {&tally.first, &tally.second}) {
        if (table->counts == nullptr) continue;
        VectorTable& v_table = tables[table_count++];
        v_table.counts = table->counts;
        v_table.highest_weight = _mm_set1_epi32(table->highest_weight);
        v_table.sum_weight = _mm_set1_epi32(table->sum_weight == 0 ? 0 : -1);
        for (int g = 0; g < 4; ++g)
            v_table.offset[g] = _mm_setr_epi32((4 * g) * table->lane_stride,
                                               (4 * g + 1) * table->lane_stride,
                                               (4 * g + 2) * table->lane_stride,
                                               (4 * g + 3) * table->lane_stride);
    }
    if (tally.first.shared || tally.second.shared)
        throws_by_dice<true>(v, throws, dice, faces, k, tables, table_count, tally);
    else
        throws_by_dice<false>(v, throws, dice, faces, k, tables, table_count, tally);
    store(v, lanes);
}

bool available() { return __builtin_cpu_supports("avx2"); }

constexpr LanePath path{"avx2", lane_count, reals_between_looks, true, available,
                        {lane_faces, lane_extremes, lane_throws}};
static_assert(cadence_fits(path));

}  // namespace tumbril::engine::avx2

#endif
