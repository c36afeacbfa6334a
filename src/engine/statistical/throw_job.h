// One run's random throws as the threads make them: where the random source starts, how many
// throws of how many dice, the faces and the lane path. Internal to the engine.
#ifndef TUMBRIL_ENGINE_THROW_JOB_H
#define TUMBRIL_ENGINE_THROW_JOB_H

#include "lanes/lanes.h"
#include "random/random_source.h"

#include <cstdint>

namespace tumbril::engine {

struct ThrowJob {
    RandomSource start;
    int64_t throws;
    int32_t dice;
    double faces;               // F as a double, for the face map
    const LanePath* lane_path;  // one that maps these faces exactly
};

}  // namespace tumbril::engine

#endif
