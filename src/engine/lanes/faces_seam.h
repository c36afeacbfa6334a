// For the tests and benchmarks only: the faces the lanes draw, one by one, by which the lanes'
// steps are tested face for face against the single-step generator. No run of the program
// stores its faces: each target's faces kernel is a file of its own (<target>/faces.cpp), in
// the library tumbril_lanes_seam, which only the tests and benchmarks link, never the program.
#ifndef TUMBRIL_ENGINE_LANES_FACES_SEAM_H
#define TUMBRIL_ENGINE_LANES_FACES_SEAM_H

#include "lanes.h"
#include "random/random_source.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// Each lane (as many as the path has) takes `steps` steps; out[l * steps + j] gets the face of
// lane l's real j + 1.
using FacesKernel = void (*)(LaneStates& lanes, int64_t steps, double faces, int32_t* out);

// Each target's faces kernel, beside its row (targets.h).
namespace portable {
extern const FacesKernel faces;
}
#if defined(__x86_64__)
namespace avx2 {
extern const FacesKernel faces;
}
namespace avx512 {
extern const FacesKernel faces;
}
namespace avx512_emulated {
extern const FacesKernel faces;
}
#endif

// The faces kernel of a row of the program's table (lane_paths()) or of the emulated row.
FacesKernel faces_kernel(const LanePath& lane_path);

// The path's faces kernel (FacesKernel).
void lane_faces(const LanePath& lane_path, LaneStates& lanes, int64_t steps, double faces,
                int32_t* out);
// The faces of the next `count` reals, in sequence order, through the lanes; leaves the source
// as `count` calls of next_uniform would.
void bulk_faces(const LanePath& lane_path, RandomSource& source, int32_t* out, size_t count,
                double faces);

}  // namespace tumbril::engine

#endif
