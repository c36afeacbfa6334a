// Opens the portable target's region: plain C++ on every processor, its pieces inlined into
// the loops, each kernel at the start of a line of 64 bytes, so that its loops lie the same
// way whatever code comes before it (3 throws of 10^8 dice took 1.05 times as long with the
// loop of lane_extremes 16 bytes further into its line). lanes/portable/end.h closes it.
// No include guard.
#include "lanes/shared/open_region.h"

#define TUMBRIL_LANES_TARGET portable
#define TUMBRIL_LANES_NAME "portable"
#define TUMBRIL_LANES_KERNEL __attribute__((aligned(64)))
#define TUMBRIL_LANES_INLINE __attribute__((always_inline)) inline
#define TUMBRIL_LANES_LOOP TUMBRIL_LANES_INLINE
