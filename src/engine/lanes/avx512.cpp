// The lanes with AVX-512: four vectors of eight lanes per component, thirty-two lanes, states
// held as exact integers in doubles, the step and face map of every vector path. Compiled
// through function attributes only, never FMA: AVX-512F has fused forms of its own, and the
// whole project builds with -ffp-contract=off and calls no fused intrinsic, so none is formed.
// Chosen at run time where the processor has every extension named below. This file holds
// AVX-512's primitives and its loop for one die; the other loops are vector_loops.h's and
// vector_kernels.h's.
//
// Compiled a second time for the test programs with TUMBRIL_EMULATED_AVX512, over an
// emulation of every intrinsic it calls, as the path avx512_emulated.
#if defined(__x86_64__)

#if defined(TUMBRIL_EMULATED_AVX512)
#include "emulated_avx512.h"
#define TUMBRIL_AVX512_NAMESPACE avx512_emulated
#define TUMBRIL_LANES_KERNEL
#define TUMBRIL_LANES_INLINE __attribute__((always_inline)) inline
#define TUMBRIL_LANES_LOOP __attribute__((noinline))
#else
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
#define TUMBRIL_AVX512_NAMESPACE avx512
// The extensions runs_on (below) asks of the processor.
#define TUMBRIL_AVX512_TARGET "avx512f,avx512dq,avx512vl"
#define TUMBRIL_LANES_KERNEL __attribute__((target(TUMBRIL_AVX512_TARGET)))
#define TUMBRIL_LANES_INLINE __attribute__((target(TUMBRIL_AVX512_TARGET), always_inline)) inline
// The loops over the throws, one a shape of the counts, each with a frame of its own: inlined
// together, their frames would add up (beyond a worker's stack in an unoptimised build).
#define TUMBRIL_LANES_LOOP __attribute__((target(TUMBRIL_AVX512_TARGET), noinline))
#endif

#include "core/interrupts.h"
#include "extensions.h"
#include "shapes.h"
#include "targets.h"

#include <algorithm>

namespace tumbril::engine::TUMBRIL_AVX512_NAMESPACE {

namespace {

using Reals = __m512d;
using Indices = __m256i;
constexpr int width = 8;
// The thirty-two registers hold four groups' pending throws beside the constants (2d6 7%
// faster than two at a time).
constexpr int groups_at_once = 4;
// Thirty-two lanes take about half as long a real as the AVX2 lanes.
constexpr int64_t reals_between_looks = core::reals_between_looks * 2;

TUMBRIL_LANES_INLINE Reals broadcast(double x) { return _mm512_set1_pd(x); }
TUMBRIL_LANES_INLINE Reals hidden_zero() { return _mm512_setzero_pd(); }
TUMBRIL_LANES_INLINE Reals add(Reals a, Reals b) { return _mm512_add_pd(a, b); }
TUMBRIL_LANES_INLINE Reals sub(Reals a, Reals b) { return _mm512_sub_pd(a, b); }
TUMBRIL_LANES_INLINE Reals mul(Reals a, Reals b) { return _mm512_mul_pd(a, b); }
TUMBRIL_LANES_INLINE Reals larger(Reals a, Reals b) { return _mm512_max_pd(a, b); }
// The rounding of a round scale towards minus infinity (only the inexact flag, which nothing
// reads, may differ), through a function that every build of the header defines: the round
// scale's macro of the unoptimised builds passes its mask with a change of sign.
TUMBRIL_LANES_INLINE Reals floor_of(Reals x) { return _mm512_floor_pd(x); }
// `value` where d is not below zero (+0.0 included), else zero: a compare into a mask.
TUMBRIL_LANES_INLINE Reals where_not_negative(Reals d, Reals value, Reals zero) {
    const __mmask8 not_negative = _mm512_cmp_pd_mask(d, zero, _CMP_GE_OQ);
    return _mm512_maskz_mov_pd(not_negative, value);
}
TUMBRIL_LANES_INLINE Indices truncate(Reals x) { return _mm512_cvttpd_epi32(x); }
TUMBRIL_LANES_INLINE Reals load_states(const int32_t* s) {
    return _mm512_cvtepi32_pd(_mm256_load_si256(reinterpret_cast<const __m256i*>(s)));
}
TUMBRIL_LANES_INLINE void store_states(int32_t* s, Reals v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), _mm512_cvttpd_epi32(v));
}

TUMBRIL_LANES_INLINE Indices broadcast_index(int32_t x) { return _mm256_set1_epi32(x); }
TUMBRIL_LANES_INLINE Indices add(Indices a, Indices b) { return _mm256_add_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices multiply(Indices a, Indices b) { return _mm256_mullo_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices both(Indices a, Indices b) { return _mm256_and_si256(a, b); }
TUMBRIL_LANES_INLINE Indices larger(Indices a, Indices b) { return _mm256_max_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices times_pair_row(Indices a) {
    static_assert(pair_row == 1 << 4);
    return _mm256_slli_epi32(a, 4);
}
// (first + i) * stride for the vector's lanes i.
TUMBRIL_LANES_INLINE Indices lane_offsets(int first, int32_t stride) {
    static_assert(width == 8);
    const Indices lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(first)),
                              _mm256_set1_epi32(stride));
}
TUMBRIL_LANES_INLINE void store_indices(int32_t* at, Indices v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
// Rows r[0..7] (eight steps of eight lanes) become r[i] = the eight steps of lane i.
TUMBRIL_LANES_INLINE void transpose(Indices (&r)[width]) {
    static_assert(width == 8);
    Indices t[width], u[width];
    for (int i = 0; i < width; i += 2) {
        t[i] = _mm256_unpacklo_epi32(r[i], r[i + 1]);
        t[i + 1] = _mm256_unpackhi_epi32(r[i], r[i + 1]);
    }
    for (int i = 0; i < width; i += 4) {
        u[i] = _mm256_unpacklo_epi64(t[i], t[i + 2]);
        u[i + 1] = _mm256_unpackhi_epi64(t[i], t[i + 2]);
        u[i + 2] = _mm256_unpacklo_epi64(t[i + 1], t[i + 3]);
        u[i + 3] = _mm256_unpackhi_epi64(t[i + 1], t[i + 3]);
    }
    for (int i = 0; i < width / 2; ++i) {
        r[i] = _mm256_permute2x128_si256(u[i], u[i + width / 2], 0x20);
        r[i + width / 2] = _mm256_permute2x128_si256(u[i], u[i + width / 2], 0x31);
    }
}

// Adds one at each of the eight entries, through general registers.
template <bool Shared>
TUMBRIL_LANES_INLINE void count_at(int32_t* counts, Indices index) {
    static_assert(width == 8);
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    for (__m128i half : {low, high}) {
        const auto first = static_cast<uint64_t>(_mm_cvtsi128_si64(half));
        const auto second = static_cast<uint64_t>(_mm_extract_epi64(half, 1));
        count_entry<Shared>(counts, static_cast<int32_t>(first));
        count_entry<Shared>(counts, static_cast<int32_t>(first >> 32));
        count_entry<Shared>(counts, static_cast<int32_t>(second));
        count_entry<Shared>(counts, static_cast<int32_t>(second >> 32));
    }
}

// The largest faces (less one, as doubles) and the sums of eight lanes after `steps` dice.
TUMBRIL_LANES_INLINE void store_extremes(int32_t* highest, int64_t* sum, Reals h, Reals s,
                                         int64_t steps) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(highest),
                        _mm256_add_epi32(_mm512_cvttpd_epi32(h), _mm256_set1_epi32(1)));
    _mm512_storeu_si512(sum, _mm512_add_epi64(_mm512_cvttpd_epi64(s), _mm512_set1_epi64(steps)));
}

#include "vector_loops.h"

// The throws of one die, AVX-512's own loop: each throw's indices stored into a ring of
// slots and counted `delay` throws later, read back as scalars once their stores have long
// been written, so that the vector side stores one vector a group instead of moving the
// indices out lane by lane, and the counting never waits on a store just made (1d1000: 0.33
// ns a throw against 0.38 through the loop of one or two dice; README.md beside this file).
template <SmallCount How>
TUMBRIL_LANES_INLINE void throw_into(Reals& s1, Reals& s2, const Constants& k,
                                     const VectorTable& table, int g, int32_t* slot) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    Indices at = truncate(scaled_face(s1, s2, k));
    if constexpr (How == SmallCount::face) at = add(at, table.offset[g]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(slot + width * g), at);
}

template <bool Shared>
TUMBRIL_LANES_INLINE void count_slot(const VectorTable& table, const int32_t* slot) {
#pragma GCC unroll 32
    for (int i = 0; i < lane_count; ++i)
        count_entry<Shared>(table.counts, uint64_t{static_cast<uint32_t>(slot[i])});
}

template <SmallCount How, bool Shared>
TUMBRIL_LANES_LOOP void one_die_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                       const VectorTable& table) {
    constexpr int64_t delay = 8, slots = 16;
    static_assert(groups == 4);
    alignas(64) int32_t ring[slots][lane_count];
    Reals a1 = v.s1[0], b1 = v.s1[1], c1 = v.s1[2], d1 = v.s1[3];
    Reals a2 = v.s2[0], b2 = v.s2[1], c2 = v.s2[2], d2 = v.s2[3];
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

// Eight counts as doubles in one conversion: the compiler's own for a vector of eight takes
// two halves.
template <typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void to_doubles(const Counts& counts, Doubles& doubles) {
    static_assert(sizeof(Counts) == sizeof(__m256i) && sizeof(Doubles) == sizeof(__m512d));
    __m256i c;
    __builtin_memcpy(&c, &counts, sizeof c);
    const __m512d d = _mm512_cvtepi32_pd(c);
    __builtin_memcpy(&doubles, &d, sizeof d);
}

}  // namespace

#include "probability_loop.h"
#include "vector_kernels.h"

TUMBRIL_LANES_KERNEL double lane_probabilities(const int32_t* counts, double* probabilities,
                                               const double* previous, double t, size_t begin,
                                               size_t end) {
    return probability_loop<width>(counts, probabilities, previous, t, begin, end);
}

TUMBRIL_LANES_KERNEL double lane_at_least_probabilities(const int32_t* highest,
                                                        double* probabilities,
                                                        const double* previous, double t,
                                                        size_t begin, size_t end, int32_t& above) {
    return at_least_loop<width>(highest, probabilities, previous, t, begin, end, above);
}

// Every extension the kernels are compiled for (TUMBRIL_AVX512_TARGET), and a system that
// saves the mask and 512-bit registers too; the emulation runs on any x86-64 processor.
bool runs_on([[maybe_unused]] const ProcessorWords& words) {
#if defined(TUMBRIL_EMULATED_AVX512)
    return true;
#else
    using namespace extensions;
    return wide_registers(words) && has(words.xcr0, mask_zmm_state) &&
           has(words.leaf7_ebx, avx512f | avx512dq | avx512vl);
#endif
}

#define TUMBRIL_STRING(name) #name
#define TUMBRIL_NAME(name) TUMBRIL_STRING(name)
constexpr LanePath lane_path{
    TUMBRIL_NAME(TUMBRIL_AVX512_NAMESPACE),
    lane_count,
    reals_between_looks,
    true,
    runs_on,
    {lane_faces, lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
static_assert(cadence_fits(lane_path) && lane_path.lane_count == 32);

}  // namespace tumbril::engine::TUMBRIL_AVX512_NAMESPACE

#endif
