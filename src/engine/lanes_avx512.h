// The lanes with AVX-512 (x86 only, chosen at run time where the processor has every extension
// they are compiled for), thirty-two of them. The extremes and throws form each face as
// floor(u * F) + 1, which needs face_is_floor_plus_one(F). Internal to the engine.
#ifndef TUMBRIL_ENGINE_LANES_AVX512_H
#define TUMBRIL_ENGINE_LANES_AVX512_H

#include "lanes.h"

#include <cstdint>

namespace tumbril::engine {

void lane_faces_avx512(LaneStates& lanes, int64_t steps, double faces, int32_t* out);
void lane_extremes_avx512(LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                          int64_t* sum);
void lane_throws_avx512(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                        const LaneTally& tally);

}  // namespace tumbril::engine

#endif
