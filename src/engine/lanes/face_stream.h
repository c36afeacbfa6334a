// For the tests and benchmarks only: the faces the lanes draw, one by one, by which the lanes'
// steps are tested face for face against the single-step generator. No run of the program
// stores its faces.
#ifndef TUMBRIL_ENGINE_LANES_FACE_STREAM_H
#define TUMBRIL_ENGINE_LANES_FACE_STREAM_H

#include "lanes.h"
#include "random/random_source.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// Each lane (as many as the path has) takes `steps` steps; out[l * steps + j] gets the face of
// lane l's real j + 1.
void lane_faces(const LanePath& lane_path, LaneStates& lanes, int64_t steps, double faces,
                int32_t* out);
// The faces of the next `count` reals, in sequence order, through the lanes; leaves the source
// as `count` calls of next_uniform would.
void bulk_faces(const LanePath& lane_path, RandomSource& source, int32_t* out, size_t count,
                double faces);

}  // namespace tumbril::engine

#endif
