// expect: the target's primitive transpose is not void (*)(Indices (&)[width])
// AVX2's primitives with a transpose that takes its rows as a pointer.
#include "lanes/lanes.h"
#include "lanes/shapes.h"

#include "lanes/avx2/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {
namespace {

#define transpose avx2_transpose
#include "lanes/avx2/primitives.h"
#undef transpose
TUMBRIL_LANES_INLINE void transpose(Indices*) {}

#include "lanes/shared/vector_steps.h"

}  // namespace
}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx2/end.h"
