// The lanes with AVX2: four vectors of four lanes per component, states held as exact integers
// in doubles. Compiled for AVX2 through function attributes only, never FMA, and chosen at run
// time; the whole project builds with -ffp-contract=off, so no multiply and add are fused.
//
// One step of a component: p = a * s is below 2^47, exact; q = p / m rounded to the nearest
// integer from p * (1 / m), whose error is far below one half; r = p - q * m is exact and lies
// in (-m, m), and adding m where it is negative gives p mod m.
#if defined(__x86_64__) || defined(__i386__)

#include "driver/driver.h"
#include "engine/bulk_random.h"

#include <immintrin.h>

#define TUMBRIL_AVX2 __attribute__((target("avx2")))
#define TUMBRIL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace {

struct Constants {
    __m256d a1, m1, inverse1, a2, m2, inverse2, combination, scale, faces, one;
};

TUMBRIL_AVX2_INLINE Constants constants(double faces) {
    return {_mm256_set1_pd(40014.0),      _mm256_set1_pd(2147483563.0),
            _mm256_set1_pd(1.0 / 2147483563.0), _mm256_set1_pd(40692.0),
            _mm256_set1_pd(2147483399.0), _mm256_set1_pd(1.0 / 2147483399.0),
            _mm256_set1_pd(2147483562.0), _mm256_set1_pd(uniform_scale),
            _mm256_set1_pd(faces),        _mm256_set1_pd(1.0)};
}

TUMBRIL_AVX2_INLINE __m256d mod_step(__m256d s, __m256d a, __m256d m, __m256d inverse) {
    __m256d p = _mm256_mul_pd(s, a);
    __m256d q = _mm256_round_pd(_mm256_mul_pd(p, inverse),
                                _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_sub_pd(p, _mm256_mul_pd(q, m));
    __m256d negative = _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ);
    return _mm256_add_pd(r, _mm256_and_pd(negative, m));
}

// The faces of four lanes from their new states: z = s1 - s2 (plus 2147483562 when not
// positive), u = z * scale, then u * F, then + 1, each rounded on its own; t is at least 1,
// so truncation is the floor.
TUMBRIL_AVX2_INLINE __m128i face4(__m256d s1, __m256d s2, const Constants& k) {
    __m256d z = _mm256_sub_pd(s1, s2);
    __m256d not_positive = _mm256_cmp_pd(z, _mm256_setzero_pd(), _CMP_LE_OQ);
    z = _mm256_add_pd(z, _mm256_and_pd(not_positive, k.combination));
    __m256d u = _mm256_mul_pd(z, k.scale);
    __m256d t = _mm256_mul_pd(u, k.faces);
    t = _mm256_add_pd(t, k.one);
    return _mm256_cvttpd_epi32(t);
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
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.s1 + 4 * g), _mm256_cvttpd_epi32(v.s1[g]));
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.s2 + 4 * g), _mm256_cvttpd_epi32(v.s2[g]));
    }
}

TUMBRIL_AVX2_INLINE __m128i step_group(VectorLanes& v, int g, const Constants& k) {
    v.s1[g] = mod_step(v.s1[g], k.a1, k.m1, k.inverse1);
    v.s2[g] = mod_step(v.s2[g], k.a2, k.m2, k.inverse2);
    return face4(v.s1[g], v.s2[g], k);
}

}  // namespace

TUMBRIL_AVX2 void lane_faces_avx2(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    int64_t j = 0;
    // Four steps at a time: a 4 x 4 transpose turns four steps of four lanes into four runs
    // of one lane each.
    for (; j + 4 <= steps; j += 4) {
        __m128 f[4][4];
        for (int r = 0; r < 4; ++r)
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

TUMBRIL_AVX2 void lane_throws_avx2(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                                   const LaneTally& tally) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    // Per lane, the index offsets that turn a highest die and a sum into table positions.
    __m128i highest_offset[4], sum_offset[4];
    for (int g = 0; g < 4; ++g) {
        const int l = 4 * g;
        highest_offset[g] = _mm_setr_epi32(
            l * tally.highest_stride - 1, (l + 1) * tally.highest_stride - 1,
            (l + 2) * tally.highest_stride - 1, (l + 3) * tally.highest_stride - 1);
        sum_offset[g] = _mm_setr_epi32(
            l * tally.sum_stride - dice, (l + 1) * tally.sum_stride - dice,
            (l + 2) * tally.sum_stride - dice, (l + 3) * tally.sum_stride - dice);
    }
    int32_t dice_since_check = 0;
    alignas(16) int32_t highest_index[lane_count];
    alignas(16) int32_t sum_index[lane_count];
    for (int64_t t = 0; t < throws; ++t) {
        __m128i highest[4], sum[4];
        for (int g = 0; g < 4; ++g) highest[g] = sum[g] = _mm_setzero_si128();
        for (int32_t d = 0; d < dice; ++d) {
            for (int g = 0; g < 4; ++g) {
                __m128i f = step_group(v, g, k);
                highest[g] = _mm_max_epi32(highest[g], f);
                sum[g] = _mm_add_epi32(sum[g], f);
            }
            if (++dice_since_check == 65536) {
                dice_since_check = 0;
                check_interrupt();
            }
        }
        for (int g = 0; g < 4; ++g) {
            _mm_store_si128(reinterpret_cast<__m128i*>(highest_index + 4 * g),
                            _mm_add_epi32(highest[g], highest_offset[g]));
            _mm_store_si128(reinterpret_cast<__m128i*>(sum_index + 4 * g),
                            _mm_add_epi32(sum[g], sum_offset[g]));
        }
        for (int i = 0; i < lane_count; ++i) {
            ++tally.highest[highest_index[i]];
            ++tally.sums[sum_index[i]];
        }
    }
    store(v, lanes);
}

#endif
