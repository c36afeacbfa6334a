// AVX2's faces kernel, for the tests and benchmarks only (lanes/faces_seam.h): a file of its
// own, in a library the program does not link.
#if defined(__x86_64__)

#include "lanes/faces_seam.h"
#include "lanes/shapes.h"

#include "lanes/avx2/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

// The primitives, then the steps and the faces kernel over them.
#include "lanes/avx2/primitives.h"

#include "lanes/shared/vector_steps.h"

#include "lanes/shared/vector_faces.h"

}  // namespace

constexpr FacesKernel faces = lane_faces;

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx2/end.h"

#endif
