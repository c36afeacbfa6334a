// expect: the target's primitive larger is not Indices (*)(Indices, Indices)
// AVX2's primitives with `larger` for Reals only.
#include "lanes/lanes.h"
#include "lanes/shapes.h"

#include "lanes/avx2/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {
namespace {

#define larger avx2_larger
#include "lanes/avx2/primitives.h"
#undef larger
TUMBRIL_LANES_INLINE Reals larger(Reals a, Reals b) { return _mm256_max_pd(a, b); }

#include "lanes/shared/vector_steps.h"

}  // namespace
}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx2/end.h"
