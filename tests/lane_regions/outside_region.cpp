// expect: a shared loop header of the lanes outside a target's region
// A shared loop header included with no target's region open.
#include "lanes/lanes.h"
#include "lanes/shapes.h"

namespace tumbril::engine::avx2 {
#include "lanes/shared/vector_loops.h"
}
