// AVX-512's primitives, one line each, that the shared loops are written over
// (shared/vector_primitives.h checks each): eight lanes a vector. Included by each of the
// target's files inside its namespace, within its region (lanes/avx512/begin.h), after
// lanes.h and shapes.h. No include guard.
#include "lanes/shared/in_region.h"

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
TUMBRIL_LANES_INLINE void store_reals(double* at, Reals v) { _mm512_store_pd(at, v); }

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
// Lanes 2 * pair and 2 * pair + 1 in one 64-bit word, straight into a general register
// (vmovq, vpextrq, from the half that holds them).
template <int pair>
TUMBRIL_LANES_INLINE uint64_t index_pair(Indices v) {
    static_assert(pair >= 0 && pair < width / 2);
    __m128i half;
    if constexpr (pair < 2)
        half = _mm256_castsi256_si128(v);
    else
        half = _mm256_extracti128_si256(v, 1);
    if constexpr (pair % 2 == 0)
        return static_cast<uint64_t>(_mm_cvtsi128_si64(half));
    else
        return static_cast<uint64_t>(_mm_extract_epi64(half, 1));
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
