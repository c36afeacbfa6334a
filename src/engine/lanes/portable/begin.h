// Opens the portable target's region: plain C++ on every processor, its pieces inlined into
// the loops. lanes/portable/end.h closes it. No include guard.
#include "lanes/shared/open_region.h"

#define TUMBRIL_LANES_TARGET portable
#define TUMBRIL_LANES_NAME "portable"
#define TUMBRIL_LANES_KERNEL
#define TUMBRIL_LANES_INLINE __attribute__((always_inline)) inline
#define TUMBRIL_LANES_LOOP TUMBRIL_LANES_INLINE
