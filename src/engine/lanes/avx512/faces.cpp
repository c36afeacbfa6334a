// AVX-512's faces kernel, for the tests and benchmarks only (lanes/faces_seam.h): a file of
// its own, in libraries the program does not link; compiled a second time over the emulation
// with TUMBRIL_EMULATED_AVX512, as avx512.cpp is.
#if defined(__x86_64__)

#include "lanes/faces_seam.h"
#include "lanes/shapes.h"

#include "lanes/avx512/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

// The primitives, then the steps and the faces kernel over them.
#include "lanes/avx512/primitives.h"

#include "lanes/shared/vector_steps.h"

#include "lanes/shared/vector_faces.h"

}  // namespace

constexpr FacesKernel faces = lane_faces;

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx512/end.h"

#endif
