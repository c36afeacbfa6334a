// The lanes with AVX-512: four vectors of eight lanes per component, thirty-two lanes, states
// held as exact integers in doubles, the step and face map of every vector path. This file
// holds AVX-512's row, its loop for one die and its kernels, compiled within its region
// (begin.h): its primitives are primitives.h's, the other loops are the shared ones.
//
// Compiled a second time for the test programs with TUMBRIL_EMULATED_AVX512, over an
// emulation of every intrinsic it calls, as the path avx512_emulated.
#if defined(__x86_64__)

#include "core/interrupts.h"
#include "lanes/extensions.h"
#include "lanes/shapes.h"
#include "lanes/targets.h"

#include "lanes/avx512/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

// The primitives, then the loops over them, each header over those before it.
#include "lanes/avx512/primitives.h"

#include "lanes/shared/vector_steps.h"

#include "lanes/shared/vector_loops.h"

// The throws of one die, AVX-512's own loop: each throw's indices stored into a ring of
// slots and counted `delay` throws later, read back as scalars once their stores have long
// been written, so that the vector side stores one vector a group instead of moving the
// indices out lane by lane, and the counting never waits on a store just made (1d1000: 0.33
// ns a throw against 0.38 through the loop of one or two dice; lanes/README.md).
template <SmallCount How>
TUMBRIL_LANES_INLINE void throw_into(Reals& s1, Reals& s2, const Constants& k,
                                     const VectorTable& table, int g, int32_t* slot) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    const Indices face_less_one = truncate(scaled_face(s1, s2, k));
    const Indices at =
        entry<Weights::by_sum, How == SmallCount::face>(table, g, face_less_one, face_less_one);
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

constexpr int probability_width = width;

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

#include "lanes/shared/probability_loop.h"
#include "lanes/shared/vector_kernels.h"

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

constexpr LanePath lane_path{
    TUMBRIL_LANES_NAME,
    lane_count,
    reals_between_looks,
    true,
    runs_on,
    {lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
static_assert(cadence_fits(lane_path) && lane_path.lane_count == 32);

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx512/end.h"

#endif
