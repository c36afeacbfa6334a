// expect: TUMBRIL_LANES_TARGET is defined: a lane target's region is open
// A target's region opened inside another's.
#include "lanes/portable/begin.h"

#include "lanes/avx2/begin.h"
