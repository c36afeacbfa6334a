// Opens the AVX-512 target's region: its intrinsics, and its code compiled through function
// attributes only, never FMA (AVX-512F has fused forms of its own; the whole project builds
// with -ffp-contract=off and calls no fused intrinsic, so none is formed); chosen at run time
// where the processor has every extension of TUMBRIL_AVX512_TARGET; each kernel and loop of a
// frame of its own at the start of a line of 64 bytes, as the portable target's
// (portable/begin.h). lanes/avx512/end.h closes it. x86-64 only. No include guard.
//
// With TUMBRIL_EMULATED_AVX512, the region of the test programs' second build of the same
// files instead, the path avx512_emulated: over an emulation of every intrinsic they call
// (emulated_avx512.h), for any x86-64 processor.
#include "lanes/shared/open_region.h"

#if defined(TUMBRIL_EMULATED_AVX512)
#include "lanes/avx512/emulated_avx512.h"

#define TUMBRIL_LANES_TARGET avx512_emulated
#define TUMBRIL_LANES_NAME "avx512_emulated"
#define TUMBRIL_LANES_KERNEL __attribute__((aligned(64)))
#define TUMBRIL_LANES_INLINE __attribute__((always_inline)) inline
#define TUMBRIL_LANES_LOOP __attribute__((noinline, aligned(64)))
#else
// The compiler's AVX-512 intrinsics fill their unused mask operand with an undefined vector,
// which it then warns about wherever they are inlined; the warning is about the header alone,
// so it is silenced there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#define TUMBRIL_LANES_TARGET avx512
#define TUMBRIL_LANES_NAME "avx512"
// The extensions runs_on (avx512.cpp) asks of the processor.
#define TUMBRIL_AVX512_TARGET "avx512f,avx512dq,avx512vl"
#define TUMBRIL_LANES_KERNEL __attribute__((target(TUMBRIL_AVX512_TARGET), aligned(64)))
#define TUMBRIL_LANES_INLINE __attribute__((target(TUMBRIL_AVX512_TARGET), always_inline)) inline
// The loops over the throws, one a shape of the counts, each with a frame of its own: inlined
// together, their frames would add up (beyond a worker's stack in an unoptimised build).
#define TUMBRIL_LANES_LOOP __attribute__((target(TUMBRIL_AVX512_TARGET), noinline, aligned(64)))
#endif
