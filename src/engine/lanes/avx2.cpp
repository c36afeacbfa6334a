// The lanes with AVX2: four vectors of four lanes per component, states held as exact integers
// in doubles. Compiled for AVX2 through function attributes only, never FMA, and chosen at run
// time; the whole project builds with -ffp-contract=off, so no multiply and add are fused.
// This file holds AVX2's primitives; the loops are vector_loops.h's and vector_kernels.h's.
#if defined(__x86_64__)

#include "core/interrupts.h"
#include "extensions.h"
#include "shapes.h"
#include "targets.h"

#include <algorithm>
#include <immintrin.h>

namespace tumbril::engine::avx2 {

#define TUMBRIL_LANES_KERNEL __attribute__((target("avx2")))
#define TUMBRIL_LANES_INLINE __attribute__((target("avx2"), always_inline)) inline
#define TUMBRIL_LANES_LOOP TUMBRIL_LANES_INLINE

namespace {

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
// Rows r[0..3] (four steps of four lanes) become r[i] = the four steps of lane i.
TUMBRIL_LANES_INLINE void transpose(Indices (&r)[width]) {
    static_assert(width == 4);
    __m128 f[width];
    for (int i = 0; i < width; ++i) f[i] = _mm_castsi128_ps(r[i]);
    _MM_TRANSPOSE4_PS(f[0], f[1], f[2], f[3]);
    for (int i = 0; i < width; ++i) r[i] = _mm_castps_si128(f[i]);
}

// Adds one at each of the four entries, through general registers: a vector store read back
// as four scalars would wait for the store.
template <bool Shared>
TUMBRIL_LANES_INLINE void count_at(int32_t* counts, Indices index) {
    static_assert(width == 4);
    const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    const auto high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
    count_entry<Shared>(counts, static_cast<int32_t>(low));
    count_entry<Shared>(counts, static_cast<int32_t>(low >> 32));
    count_entry<Shared>(counts, static_cast<int32_t>(high));
    count_entry<Shared>(counts, static_cast<int32_t>(high >> 32));
}

// The largest faces (less one, as doubles) and the sums of four lanes after `steps` dice.
TUMBRIL_LANES_INLINE void store_extremes(int32_t* highest, int64_t* sum, Reals h, Reals s,
                                         int64_t steps) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(highest),
                     _mm_add_epi32(_mm256_cvttpd_epi32(h), _mm_set1_epi32(1)));
    alignas(32) double sums[width];
    _mm256_store_pd(sums, s);
    for (int i = 0; i < width; ++i) sum[i] = static_cast<int64_t>(sums[i]) + steps;
}

#include "vector_loops.h"

// One die: the loop of one or two dice.
template <SmallCount How, bool Shared>
TUMBRIL_LANES_INLINE void one_die_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                         const VectorTable& table) {
    small_throws<How, Shared>(v, throws, k, &table);
}

// Four counts as doubles.
template <typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void to_doubles(const Counts& counts, Doubles& doubles) {
    static_assert(sizeof(Doubles) == sizeof(__m256d));
    doubles = __builtin_convertvector(counts, Doubles);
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

// AVX2, and a system that saves the 256-bit registers.
bool runs_on(const ProcessorWords& words) {
    return extensions::wide_registers(words) && extensions::has(words.leaf7_ebx, extensions::avx2);
}

constexpr LanePath lane_path{
    "avx2",
    lane_count,
    reals_between_looks,
    true,
    runs_on,
    {lane_faces, lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
static_assert(cadence_fits(lane_path) && lane_path.lane_count == 16);

}  // namespace tumbril::engine::avx2

#endif
