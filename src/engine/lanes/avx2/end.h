// Closes the AVX2 target's region (lanes/avx2/begin.h). No include guard.
#undef TUMBRIL_LANES_TARGET
#undef TUMBRIL_LANES_NAME
#undef TUMBRIL_LANES_KERNEL
#undef TUMBRIL_LANES_INLINE
#undef TUMBRIL_LANES_LOOP

#include "lanes/shared/closed_region.h"
