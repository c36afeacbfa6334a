// AVX2's primitives, one line each, that the shared loops are written over
// (shared/vector_primitives.h checks each): four lanes a vector. Included by each of the
// target's files inside its namespace, within its region (lanes/avx2/begin.h), after
// lanes.h and shapes.h. No include guard.
#include "lanes/shared/in_region.h"

using Reals = __m256d;
using Indices = __m128i;
constexpr int width = 4;
// Four groups at once spill the states (1d1000 35% to twice as slow).
constexpr int groups_at_once = 2;
constexpr int64_t reals_between_looks = core::reals_between_looks;

TUMBRIL_LANES_INLINE Reals broadcast(double x) { return _mm256_set1_pd(x); }
// The compiler must not see that this zero is zero: it would turn the one blend that picks
// between it and 2147483562 into a compare and a mask, two operations instead of one.
TUMBRIL_LANES_INLINE Reals hidden_zero() {
    Reals zero = _mm256_setzero_pd();
    asm("" : "+x"(zero));
    return zero;
}
TUMBRIL_LANES_INLINE Reals add(Reals a, Reals b) { return _mm256_add_pd(a, b); }
TUMBRIL_LANES_INLINE Reals sub(Reals a, Reals b) { return _mm256_sub_pd(a, b); }
TUMBRIL_LANES_INLINE Reals mul(Reals a, Reals b) { return _mm256_mul_pd(a, b); }
TUMBRIL_LANES_INLINE Reals larger(Reals a, Reals b) { return _mm256_max_pd(a, b); }
TUMBRIL_LANES_INLINE Reals floor_of(Reals x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}
// `value` where d is not negative (sign bit clear, +0.0 included), else `zero`: one blend.
TUMBRIL_LANES_INLINE Reals where_not_negative(Reals d, Reals value, Reals zero) {
    return _mm256_blendv_pd(value, zero, d);
}
TUMBRIL_LANES_INLINE Indices truncate(Reals x) { return _mm256_cvttpd_epi32(x); }
TUMBRIL_LANES_INLINE Reals load_states(const int32_t* s) {
    return _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(s)));
}
TUMBRIL_LANES_INLINE void store_states(int32_t* s, Reals v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(s), _mm256_cvttpd_epi32(v));
}
TUMBRIL_LANES_INLINE void store_reals(double* at, Reals v) { _mm256_store_pd(at, v); }

TUMBRIL_LANES_INLINE Indices broadcast_index(int32_t x) { return _mm_set1_epi32(x); }
TUMBRIL_LANES_INLINE Indices add(Indices a, Indices b) { return _mm_add_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices multiply(Indices a, Indices b) { return _mm_mullo_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices both(Indices a, Indices b) { return _mm_and_si128(a, b); }
TUMBRIL_LANES_INLINE Indices larger(Indices a, Indices b) { return _mm_max_epi32(a, b); }
TUMBRIL_LANES_INLINE Indices times_pair_row(Indices a) {
    static_assert(pair_row == 1 << 4);
    return _mm_slli_epi32(a, 4);
}
// (first + i) * stride for the vector's lanes i.
TUMBRIL_LANES_INLINE Indices lane_offsets(int first, int32_t stride) {
    static_assert(width == 4);
    return _mm_setr_epi32(first * stride, (first + 1) * stride, (first + 2) * stride,
                          (first + 3) * stride);
}
TUMBRIL_LANES_INLINE void store_indices(int32_t* at, Indices v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
// Lanes 2 * pair and 2 * pair + 1 in one 64-bit word, straight into a general register: a
// vector store read back as scalars would wait for the store.
template <int pair>
TUMBRIL_LANES_INLINE uint64_t index_pair(Indices v) {
    static_assert(pair >= 0 && pair < width / 2);
    if constexpr (pair == 0)
        return static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    else
        return static_cast<uint64_t>(_mm_extract_epi64(v, pair));
}
// Rows r[0..3] (four steps of four lanes) become r[i] = the four steps of lane i.
TUMBRIL_LANES_INLINE void transpose(Indices (&r)[width]) {
    static_assert(width == 4);
    __m128 f[width];
    for (int i = 0; i < width; ++i) f[i] = _mm_castsi128_ps(r[i]);
    _MM_TRANSPOSE4_PS(f[0], f[1], f[2], f[3]);
    for (int i = 0; i < width; ++i) r[i] = _mm_castps_si128(f[i]);
}
