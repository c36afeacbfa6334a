// Closes the AVX-512 target's region, native or emulated (lanes/avx512/begin.h). The
// emulation's intrinsics stay, as the compiler's own do. No include guard.
#undef TUMBRIL_LANES_TARGET
#undef TUMBRIL_LANES_NAME
#undef TUMBRIL_AVX512_TARGET
#undef TUMBRIL_LANES_KERNEL
#undef TUMBRIL_LANES_INLINE
#undef TUMBRIL_LANES_LOOP

#include "lanes/shared/closed_region.h"
