// The AVX-512 intrinsics in plain code, for the test programs' copy of the AVX-512 kernels (the
// emulated region of lanes/avx512/begin.h): SIMDe's emulation under the intrinsics' own names,
// and what it lacks written here. Every function honours every immediate it is given or
// refuses it at compile time, so that an emulation cannot pass a kernel whose immediate is
// wrong. x86-64 only. Internal to the engine.
#ifndef TUMBRIL_ENGINE_LANES_EMULATED_AVX512_H
#define TUMBRIL_ENGINE_LANES_EMULATED_AVX512_H

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(SIMDE_X86_AVX512F_NATIVE)
#error "the emulation is compiled without AVX-512, or it would test nothing"
#endif

#ifndef _MM_FROUND_NO_EXC
#define _MM_FROUND_NO_EXC SIMDE_MM_FROUND_NO_EXC
#endif
typedef simde__mmask8 __mmask8;

namespace tumbril::engine::emulated {

// The lanes of a vector as plain values and back.
template <typename Value, size_t Count, typename Vector>
inline void unpack(const Vector& v, Value (&out)[Count]) {
    static_assert(sizeof(Vector) == sizeof(out));
    std::memcpy(out, &v, sizeof(out));
}
template <typename Vector, typename Value, size_t Count>
inline Vector pack(const Value (&in)[Count]) {
    static_assert(sizeof(Vector) == sizeof(in));
    Vector v;
    std::memcpy(&v, in, sizeof(v));
    return v;
}

// Truncation toward zero, as cvtt does for every value in range (the kernels' values are).
inline simde__m256i cvttpd_epi32(simde__m512d a) {
    double in[8];
    int32_t out[8];
    unpack(a, in);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<int32_t>(in[i]);
    return pack<simde__m256i>(out);
}
inline simde__m512d cvtepi32_pd(simde__m256i a) {
    int32_t in[8];
    double out[8];
    unpack(a, in);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<double>(in[i]);
    return pack<simde__m512d>(out);
}

// Rounding to an integer (a scale of 2^0) in the mode the immediate names; the current
// direction and any other scale are refused. Suppressing exceptions changes no value.
template <int Immediate>
inline simde__m512d roundscale_pd(simde__m512d a) {
    static_assert((Immediate & ~(SIMDE_MM_FROUND_NO_EXC | 3)) == 0,
                  "only a rounding mode of its own, at a scale of 2^0, is emulated");
    double v[8];
    unpack(a, v);
    for (double& x : v) {
        switch (Immediate & 3) {
        case SIMDE_MM_FROUND_TO_NEAREST_INT: x = std::nearbyint(x); break;  // ties to even
        case SIMDE_MM_FROUND_TO_NEG_INF: x = std::floor(x); break;
        case SIMDE_MM_FROUND_TO_POS_INF: x = std::ceil(x); break;
        default: x = std::trunc(x); break;
        }
    }
    return pack<simde__m512d>(v);
}

}  // namespace tumbril::engine::emulated

#undef _mm512_cvttpd_epi32
#undef _mm512_cvtepi32_pd
#undef _mm512_roundscale_pd
#undef _mm512_floor_pd
#define _mm512_cvttpd_epi32(a) ::tumbril::engine::emulated::cvttpd_epi32(a)
#define _mm512_cvtepi32_pd(a) ::tumbril::engine::emulated::cvtepi32_pd(a)
#define _mm512_roundscale_pd(a, immediate) \
    ::tumbril::engine::emulated::roundscale_pd<(immediate)>(a)
#define _mm512_floor_pd(a) ::tumbril::engine::emulated::roundscale_pd<SIMDE_MM_FROUND_TO_NEG_INF>(a)

#endif
