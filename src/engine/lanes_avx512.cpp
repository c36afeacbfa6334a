// The lanes with AVX-512: four vectors of eight lanes per component, thirty-two lanes, states
// held as exact integers in doubles, the same step and face map as the AVX2 lanes (see there
// why the quotient's floor is exact). Compiled through function attributes only, never FMA:
// AVX-512F has fused forms of its own, and the whole project builds with -ffp-contract=off and
// calls no fused intrinsic, so none is formed. Chosen at run time where the processor has
// every extension named below.
#if defined(__x86_64__) || defined(__i386__)

// The compiler's AVX-512 intrinsics fill their unused mask operand with an undefined
// vector, which it then warns about wherever they are inlined; the warning is about the
// header alone, so it is silenced there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "core/interrupts.h"
#include "lane_shapes.h"
#include "lanes_avx512.h"

#include <algorithm>

namespace tumbril::engine {

// The extensions bulk_path_runs_on (lane_path.cpp) asks of the processor for this path.
#define TUMBRIL_AVX512_TARGET "avx512f,avx512dq,avx512vl"
#define TUMBRIL_AVX512 __attribute__((target(TUMBRIL_AVX512_TARGET)))
#define TUMBRIL_AVX512_INLINE __attribute__((target(TUMBRIL_AVX512_TARGET), always_inline)) inline
// The loops over the throws, one a shape of the counts, each with a frame of its own: inlined
// together, their frames would add up (beyond a worker's stack in an unoptimised build).
#define TUMBRIL_AVX512_LOOP __attribute__((target(TUMBRIL_AVX512_TARGET), noinline))

namespace {

constexpr int lane_count = avx512_lanes;
constexpr int groups = lane_count / 8;

struct Constants {
    __m512d a1, ratio1, m1, a2, ratio2, m2, combination, scale, faces, one, zero;
};

TUMBRIL_AVX512_INLINE Constants constants(double faces) {
    constexpr double a1 = first_component.multiplier, m1 = first_component.modulus;
    constexpr double a2 = second_component.multiplier, m2 = second_component.modulus;
    return {_mm512_set1_pd(a1),      _mm512_set1_pd(a1 / m1),
            _mm512_set1_pd(m1),      _mm512_set1_pd(a2),
            _mm512_set1_pd(a2 / m2), _mm512_set1_pd(m2),
            _mm512_set1_pd(combination_modulus), _mm512_set1_pd(uniform_scale),
            _mm512_set1_pd(faces),   _mm512_set1_pd(1.0),
            _mm512_setzero_pd()};
}

TUMBRIL_AVX512_INLINE __m512d floor8(__m512d x) {
    return _mm512_roundscale_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// The next state, a * s modulo m.
TUMBRIL_AVX512_INLINE __m512d mod_step(__m512d s, __m512d a, __m512d ratio, __m512d m) {
    __m512d p = _mm512_mul_pd(s, a);
    __m512d q = floor8(_mm512_mul_pd(s, ratio));
    return _mm512_sub_pd(p, _mm512_mul_pd(q, m));
}

// The face maps of eight lanes before the floor and the 1.0: z = s1 - s2 (plus the
// combination modulus when not positive), u = z * scale, t = u * F, each rounded on its own.
TUMBRIL_AVX512_INLINE __m512d scaled_face8(__m512d s1, __m512d s2, const Constants& k) {
    // From d = s2 - s1 = -z: z is 0 - d where d is negative, else 2147483562 - d (a zero d
    // is +0.0, not below zero, so z = 0 takes the correction as it must).
    __m512d d = _mm512_sub_pd(s2, s1);
    const __mmask8 not_negative = _mm512_cmp_pd_mask(d, k.zero, _CMP_GE_OQ);
    __m512d z = _mm512_sub_pd(_mm512_maskz_mov_pd(not_negative, k.combination), d);
    __m512d u = _mm512_mul_pd(z, k.scale);
    return _mm512_mul_pd(u, k.faces);
}

// The faces themselves, through t + 1.0 as the single step has it.
TUMBRIL_AVX512_INLINE __m256i face8(__m512d s1, __m512d s2, const Constants& k) {
    return _mm512_cvttpd_epi32(_mm512_add_pd(scaled_face8(s1, s2, k), k.one));
}

struct VectorLanes {
    __m512d s1[groups], s2[groups];
};

TUMBRIL_AVX512_INLINE VectorLanes load(const LaneStates& lanes) {
    VectorLanes v;
    for (int g = 0; g < groups; ++g) {
        const auto* s1 = reinterpret_cast<const __m256i*>(lanes.s1 + 8 * g);
        const auto* s2 = reinterpret_cast<const __m256i*>(lanes.s2 + 8 * g);
        v.s1[g] = _mm512_cvtepi32_pd(_mm256_load_si256(s1));
        v.s2[g] = _mm512_cvtepi32_pd(_mm256_load_si256(s2));
    }
    return v;
}

TUMBRIL_AVX512_INLINE void store(const VectorLanes& v, LaneStates& lanes) {
    for (int g = 0; g < groups; ++g) {
        auto* s1 = reinterpret_cast<__m256i*>(lanes.s1 + 8 * g);
        auto* s2 = reinterpret_cast<__m256i*>(lanes.s2 + 8 * g);
        _mm256_store_si256(s1, _mm512_cvttpd_epi32(v.s1[g]));
        _mm256_store_si256(s2, _mm512_cvttpd_epi32(v.s2[g]));
    }
}

TUMBRIL_AVX512_INLINE __m256i step_group(VectorLanes& v, int g, const Constants& k) {
    v.s1[g] = mod_step(v.s1[g], k.a1, k.ratio1, k.m1);
    v.s2[g] = mod_step(v.s2[g], k.a2, k.ratio2, k.m2);
    return face8(v.s1[g], v.s2[g], k);
}

// Rows r[0..7] (eight steps of eight lanes) become r[i] = the eight steps of lane i.
TUMBRIL_AVX512_INLINE void transpose8(__m256i* r) {
    __m256i t[8], u[8];
    for (int i = 0; i < 8; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(u[i], u[i + 4], 0x31);
    }
}

}  // namespace

TUMBRIL_AVX512 void lane_faces_avx512(LaneStates& lanes, int64_t steps, double faces,
                                      int32_t* out) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    int64_t j = 0;
    // Eight steps at a time, every group's step before the next step of any, then an 8 x 8
    // transpose per group turns them into runs of one lane each.
    for (; j + 8 <= steps; j += 8) {
        __m256i f[groups][8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
#pragma GCC unroll 4
            for (int g = 0; g < groups; ++g) f[g][r] = step_group(v, g, k);
        for (int g = 0; g < groups; ++g) {
            transpose8(f[g]);
            for (int i = 0; i < 8; ++i)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (8 * g + i) * steps + j),
                                    f[g][i]);
        }
    }
    for (; j < steps; ++j) {
        alignas(32) int32_t f[lane_count];
        for (int g = 0; g < groups; ++g)
            _mm256_store_si256(reinterpret_cast<__m256i*>(f + 8 * g), step_group(v, g, k));
        for (int i = 0; i < lane_count; ++i) out[i * steps + j] = f[i];
    }
    store(v, lanes);
}

namespace {

// One die for eight lanes: the step, then the throw's highest die and sum so far, less one a
// die, as doubles (exact integers); the highest die is the floor of the largest scaled face.
TUMBRIL_AVX512_INLINE void throw_die(__m512d& s1, __m512d& s2, __m512d& highest, __m512d& sum,
                                     const Constants& k) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    __m512d t = scaled_face8(s1, s2, k);
    highest = _mm512_max_pd(highest, t);
    sum = _mm512_add_pd(sum, floor8(t));
}

// Tried (bench/throws_bench.cpp, paired on one processor of this machine): the throws of one or
// two dice four groups at a time instead of two (2d6 7% faster, kept). No faster: indices
// formed in 64 bits (three more extractions per vector, 5 to 10% slower); eight copies of the
// table, one per place in the vector, or four, one per group, so that close increments never
// meet (8% and 14% slower: repeated entries cost nothing here, a run of increments of one
// entry is as fast as of random ones).
// One die, 1000 faces, where the one increment a throw bounds the loop: alone, increments
// from indices in memory run at about 0.29 ns each (random stores alone 0.27 ns, some 1.2 a
// cycle), and the steps and face maps alone at 0.26 ns a throw. Through general registers
// (two 64-bit loads of an index vector just stored, as the two-dice throws still count)
// 0.44 ns a throw; moved out with vmovq/vpextrq, no store, 0.38 ns; packed to 16 bits first,
// half the moves but twice the shifts, 0.45 ns; a vector stored and read back at once as
// eight 32-bit loads, 0.9 ns (the loads wait for the store); gathers and scatters with
// conflict detection 0.6 ns an increment. Kept: each throw's indices stored into a ring and
// counted eight throws later (`die_throws`), 0.33 ns: the vector side stores one vector a
// group, the counting reads written lines, and the two overlap to within a third of either
// alone. Two or sixteen throws of delay are no faster. Without the counting that loop runs at
// 0.26 ns, so what is left is the step and face map's own work (eight multiplies and two
// roundings a group, on two multiply pipes) beside one load, one increment of memory and one
// store a throw; 16-bit counts would only shrink a table that fits the first-level cache.
// A table for eight lanes: index = (highest - 1) * highest_weight + (sum - dice) * sum_weight
// + offset of the lane, from the faces less one.
struct VectorTable {
    int32_t* counts;
    __m256i highest_weight, sum_weight, offset[groups];
};

// Adds one at each of the eight entries, through general registers.
template <bool Shared>
TUMBRIL_AVX512_INLINE void count_at(const VectorTable& table, __m256i index) {
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    for (__m128i half : {low, high}) {
        const auto first = static_cast<uint64_t>(_mm_cvtsi128_si64(half));
        const auto second = static_cast<uint64_t>(_mm_extract_epi64(half, 1));
        count_entry<Shared>(table.counts, static_cast<int32_t>(first));
        count_entry<Shared>(table.counts, static_cast<int32_t>(first >> 32));
        count_entry<Shared>(table.counts, static_cast<int32_t>(second));
        count_entry<Shared>(table.counts, static_cast<int32_t>(second >> 32));
    }
}

// One throw of the eight lanes of group g, counted in every table, from its highest die and
// sum less one a die (both at least 0, so truncation is the floor).
template <bool Shared>
TUMBRIL_AVX512_INLINE void count_group(const VectorTable* tables, int table_count, int g,
                                       __m512d highest, __m512d sum) {
    const __m256i h = _mm512_cvttpd_epi32(highest), s = _mm512_cvttpd_epi32(sum);
    for (int i = 0; i < table_count; ++i) {
        const VectorTable& table = tables[i];
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(h, table.highest_weight),
                                            _mm256_and_si256(s, table.sum_weight));
        count_at<Shared>(table, _mm256_add_epi32(at, table.offset[g]));
    }
}

// A throw of two dice for eight lanes in two halves, as in the AVX2 lanes: `advance` takes
// its steps and maps the first die, `count_pending` maps the second and counts the throw, so
// that the next throw's steps run while the counts wait.
struct PendingThrow {
    __m512d s1, s2;  // the states of the throw's second die
    __m512d first;   // the scaled face of the first die
};

TUMBRIL_AVX512_INLINE PendingThrow advance(__m512d s1, __m512d s2, const Constants& k) {
    PendingThrow p{};
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    p.first = scaled_face8(s1, s2, k);
    p.s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    p.s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    return p;
}

template <SmallCount How, bool Shared>
TUMBRIL_AVX512_INLINE void count_pending(const PendingThrow& p, const Constants& k,
                                         const VectorTable* tables, int g) {
    const __m256i last = _mm512_cvttpd_epi32(scaled_face8(p.s1, p.s2, k));
    const __m256i first = _mm512_cvttpd_epi32(p.first);
    const __m256i highest = _mm256_max_epi32(first, last);
    const __m256i sum = _mm256_add_epi32(first, last);
    if constexpr (How == SmallCount::pairs) {
        static_assert(pair_row == 1 << 4);
        const __m256i at = _mm256_add_epi32(_mm256_slli_epi32(first, 4), last);
        count_at<Shared>(tables[0], _mm256_add_epi32(at, tables[0].offset[g]));
    } else if constexpr (How == SmallCount::joint) {
        const __m256i weighed = _mm256_mullo_epi32(highest, tables[0].highest_weight);
        const __m256i at = _mm256_add_epi32(weighed, sum);
        count_at<Shared>(tables[0], _mm256_add_epi32(at, tables[0].offset[g]));
    } else {
        count_at<Shared>(tables[0], _mm256_add_epi32(highest, tables[0].offset[g]));
        count_at<Shared>(tables[1], _mm256_add_epi32(sum, tables[1].offset[g]));
    }
}

// The throws of one die: each throw's indices stored into a ring of slots and counted
// `delay` throws later, read back as scalars once their stores have long been written, so
// that the vector side stores one vector a group instead of moving the indices out lane by
// lane, and the counting never waits on a store just made.
template <SmallCount How>
TUMBRIL_AVX512_INLINE void throw_into(__m512d& s1, __m512d& s2, const Constants& k,
                                      const VectorTable& table, int g, int32_t* slot) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    __m256i at = _mm512_cvttpd_epi32(scaled_face8(s1, s2, k));
    if constexpr (How == SmallCount::face) at = _mm256_add_epi32(at, table.offset[g]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(slot + 8 * g), at);
}

template <bool Shared>
TUMBRIL_AVX512_INLINE void count_slot(const VectorTable& table, const int32_t* slot) {
#pragma GCC unroll 32
    for (int i = 0; i < lane_count; ++i)
        count_entry<Shared>(table.counts, uint64_t{static_cast<uint32_t>(slot[i])});
}

template <SmallCount How, bool Shared>
TUMBRIL_AVX512_LOOP void die_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                    const VectorTable& table) {
    constexpr int64_t delay = 8, slots = 16;
    alignas(64) int32_t ring[slots][lane_count];
    __m512d a1 = v.s1[0], b1 = v.s1[1], c1 = v.s1[2], d1 = v.s1[3];
    __m512d a2 = v.s2[0], b2 = v.s2[1], c2 = v.s2[2], d2 = v.s2[3];
    const int64_t lead = std::min(delay, throws);
    for (int64_t t = 0; t < throws; ++t) {
        int32_t* slot = ring[t % slots];
        throw_into<How>(a1, a2, k, table, 0, slot);
        throw_into<How>(b1, b2, k, table, 1, slot);
        throw_into<How>(c1, c2, k, table, 2, slot);
        throw_into<How>(d1, d2, k, table, 3, slot);
        if (t >= delay) count_slot<Shared>(table, ring[(t - delay) % slots]);
    }
    for (int64_t t = throws - lead; t < throws; ++t) count_slot<Shared>(table, ring[t % slots]);
    v.s1[0] = a1, v.s1[1] = b1, v.s1[2] = c1, v.s1[3] = d1;
    v.s2[0] = a2, v.s2[1] = b2, v.s2[2] = c2, v.s2[3] = d2;
}

// The throws of two dice, all four groups at a time, in named variables so that their
// states stay in registers (the thirty-two registers hold them beside the constants).
template <SmallCount How, bool Shared>
TUMBRIL_AVX512_LOOP void small_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                        const VectorTable* tables) {
    if (throws == 0) return;
    static_assert(groups == 4);
    PendingThrow a = advance(v.s1[0], v.s2[0], k);
    PendingThrow b = advance(v.s1[1], v.s2[1], k);
    PendingThrow c = advance(v.s1[2], v.s2[2], k);
    PendingThrow d = advance(v.s1[3], v.s2[3], k);
    for (int64_t t = 1; t < throws; ++t) {
        const PendingThrow next_a = advance(a.s1, a.s2, k);
        count_pending<How, Shared>(a, k, tables, 0);
        a = next_a;
        const PendingThrow next_b = advance(b.s1, b.s2, k);
        count_pending<How, Shared>(b, k, tables, 1);
        b = next_b;
        const PendingThrow next_c = advance(c.s1, c.s2, k);
        count_pending<How, Shared>(c, k, tables, 2);
        c = next_c;
        const PendingThrow next_d = advance(d.s1, d.s2, k);
        count_pending<How, Shared>(d, k, tables, 3);
        d = next_d;
    }
    count_pending<How, Shared>(a, k, tables, 0);
    count_pending<How, Shared>(b, k, tables, 1);
    count_pending<How, Shared>(c, k, tables, 2);
    count_pending<How, Shared>(d, k, tables, 3);
    v.s1[0] = a.s1, v.s1[1] = b.s1, v.s1[2] = c.s1, v.s1[3] = d.s1;
    v.s2[0] = a.s2, v.s2[1] = b.s2, v.s2[2] = c.s2, v.s2[3] = d.s2;
}

// Two groups' throws of any number of dice, die after die. Returns false, with the throw
// unfinished, when an interrupt has arrived.
template <bool Shared>
TUMBRIL_AVX512_INLINE bool two_group_throws(__m512d& a1, __m512d& a2, __m512d& b1, __m512d& b2,
                                            int32_t dice, const Constants& k,
                                            const VectorTable* tables, int table_count, int g,
                                            int32_t& dice_since_check) {
    __m512d ha = _mm512_setzero_pd(), hb = ha, sa = ha, sb = ha;
    for (int32_t d = 0; d < dice; ++d) {
        throw_die(a1, a2, ha, sa, k);
        throw_die(b1, b2, hb, sb, k);
        if (++dice_since_check == lane_steps_between_looks(BulkPath::avx512)) {
            dice_since_check = 0;
            if (core::interrupt_pending()) return false;
        }
    }
    count_group<Shared>(tables, table_count, g, ha, sa);
    count_group<Shared>(tables, table_count, g + 1, hb, sb);
    return true;
}

// The throws of any number of dice. Looks at the interrupt flag at the lanes' cadence, in dice
// of a group.
template <bool Shared>
TUMBRIL_AVX512_LOOP void many_throws(VectorLanes& v, int64_t throws, int32_t dice,
                                       const Constants& k, const VectorTable* tables,
                                       int table_count) {
    int32_t dice_since_check = 0;
    for (int g = 0; g < groups; g += 2) {
        __m512d a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        bool interrupted = false;
        for (int64_t t = 0; t < throws && !interrupted; ++t)
            interrupted = !two_group_throws<Shared>(a1, a2, b1, b2, dice, k, tables,
                                                    table_count, g, dice_since_check);
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        if (interrupted) return;
    }
}

// Throws of two dice of at most 16 faces into a joint table of lane copies, counted by the
// pair of their faces in a table of this call's own and added into the joint table at the end.
TUMBRIL_AVX512_LOOP void pair_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                       const CountTable& joint, int32_t faces) {
    const int32_t per_lane = faces * pair_row;
    alignas(64) int32_t pairs[lane_count * pair_row * pair_row];
    std::fill_n(pairs, lane_count * per_lane, 0);
    VectorTable table{pairs, {}, {}, {}};
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int g = 0; g < groups; ++g)
        table.offset[g] = _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(8 * g)),
                                             _mm256_set1_epi32(per_lane));
    small_throws<SmallCount::pairs, false>(v, throws, k, &table);
    add_pairs(pairs, lane_count, joint, faces);
}

template <bool Shared>
TUMBRIL_AVX512_INLINE void throws_by_dice(VectorLanes& v, int64_t throws, int32_t dice,
                                          double faces, const Constants& k,
                                          const VectorTable* tables, int table_count,
                                          const LaneTally& tally) {
    SmallCount how{};
    if (!small_count_for(tally, dice, faces, how))
        return many_throws<Shared>(v, throws, dice, k, tables, table_count);
    switch (how) {
    case SmallCount::face: return die_throws<SmallCount::face, Shared>(v, throws, k, tables[0]);
    case SmallCount::face_in_common:
        return die_throws<SmallCount::face_in_common, Shared>(v, throws, k, tables[0]);
    case SmallCount::joint: return small_throws<SmallCount::joint, Shared>(v, throws, k, tables);
    case SmallCount::split: return small_throws<SmallCount::split, Shared>(v, throws, k, tables);
    case SmallCount::pairs:
        return pair_throws(v, throws, k, tally.first, static_cast<int32_t>(faces));
    }
}

}  // namespace

TUMBRIL_AVX512 void lane_extremes_avx512(LaneStates& lanes, int64_t steps, double faces,
                                         int32_t* highest, int64_t* sum) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    // Two groups at a time; each lane's sum stays an exact integer in a double (below 2^47
    // for 65536 steps).
    for (int g = 0; g < groups; g += 2) {
        __m512d a1 = v.s1[g], b1 = v.s1[g + 1], a2 = v.s2[g], b2 = v.s2[g + 1];
        __m512d ha = _mm512_setzero_pd(), hb = ha, sa = ha, sb = ha;
        for (int64_t j = 0; j < steps; ++j) {
            throw_die(a1, a2, ha, sa, k);
            throw_die(b1, b2, hb, sb, k);
        }
        v.s1[g] = a1, v.s1[g + 1] = b1, v.s2[g] = a2, v.s2[g + 1] = b2;
        const __m256i one = _mm256_set1_epi32(1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highest + 8 * g),
                            _mm256_add_epi32(_mm512_cvttpd_epi32(ha), one));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highest + 8 * g + 8),
                            _mm256_add_epi32(_mm512_cvttpd_epi32(hb), one));
        const __m512i steps_each = _mm512_set1_epi64(steps);
        _mm512_storeu_si512(sum + 8 * g, _mm512_add_epi64(_mm512_cvttpd_epi64(sa), steps_each));
        _mm512_storeu_si512(sum + 8 * g + 8, _mm512_add_epi64(_mm512_cvttpd_epi64(sb), steps_each));
    }
    store(v, lanes);
}

TUMBRIL_AVX512 void lane_throws_avx512(LaneStates& lanes, int64_t throws, int32_t dice,
                                       double faces, const LaneTally& tally) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    VectorTable tables[2];
    int table_count = 0;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (const CountTable* table : {&tally.first, &tally.second}) {
        if (table->counts == nullptr) continue;
        VectorTable& v_table = tables[table_count++];
        v_table.counts = table->counts;
        v_table.highest_weight = _mm256_set1_epi32(table->highest_weight);
        v_table.sum_weight = _mm256_set1_epi32(table->sum_weight == 0 ? 0 : -1);
        for (int g = 0; g < groups; ++g)
            v_table.offset[g] = _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(8 * g)),
                                                   _mm256_set1_epi32(table->lane_stride));
    }
    if (tally.first.shared || tally.second.shared)
        throws_by_dice<true>(v, throws, dice, faces, k, tables, table_count, tally);
    else
        throws_by_dice<false>(v, throws, dice, faces, k, tables, table_count, tally);
    store(v, lanes);
}

}  // namespace tumbril::engine

#endif
