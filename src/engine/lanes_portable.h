// The lanes in plain C++, for every processor: the reference the vector lanes are tested
// against, and the path where they do not run. Internal to the engine.
#ifndef TUMBRIL_ENGINE_LANES_PORTABLE_H
#define TUMBRIL_ENGINE_LANES_PORTABLE_H

#include "lanes.h"

#include <cstdint>

namespace tumbril::engine {

void lane_faces_portable(LaneStates& lanes, int64_t steps, double faces, int32_t* out);
void lane_extremes_portable(LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                            int64_t* sum);
void lane_throws_portable(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                          const LaneTally& tally);

}  // namespace tumbril::engine

#endif
