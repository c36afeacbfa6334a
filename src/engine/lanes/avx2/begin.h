// Opens the AVX2 target's region: its intrinsics, and its code compiled for AVX2 through
// function attributes only, never FMA (the whole project builds with -ffp-contract=off, so no
// multiply and add are fused); chosen at run time; each kernel at the start of a line of 64
// bytes, as the portable target's (portable/begin.h). lanes/avx2/end.h closes it. x86-64 only.
// No include guard.
#include "lanes/shared/open_region.h"

#include <immintrin.h>

#define TUMBRIL_LANES_TARGET avx2
#define TUMBRIL_LANES_NAME "avx2"
#define TUMBRIL_LANES_KERNEL __attribute__((target("avx2"), aligned(64)))
#define TUMBRIL_LANES_INLINE __attribute__((target("avx2"), always_inline)) inline
#define TUMBRIL_LANES_LOOP TUMBRIL_LANES_INLINE
