// The highest face and the sum of a run of faces of the random source, which is all a throw's
// tally needs. Internal to the engine.
#ifndef TUMBRIL_ENGINE_THROW_EXTREMES_H
#define TUMBRIL_ENGINE_THROW_EXTREMES_H

#include "lanes/lanes.h"
#include "random/random_source.h"

#include <algorithm>
#include <cstdint>

namespace tumbril::engine {

// The highest face and the sum of some faces of one throw.
struct Extremes {
    int32_t highest = 0;
    int64_t sum = 0;
};

// Takes in the extremes of more faces of the same throw.
inline void add_extremes(Extremes& found, int32_t highest, int64_t sum) {
    found.highest = std::max(found.highest, highest);
    found.sum += sum;
}
// The extremes of the next `count` faces of the source, which ends as after `count` single
// steps. Many faces go through the lanes; an interrupt cuts it short.
Extremes faces_extremes(const LanePath& lane_path, RandomSource& source, int64_t count,
                        double faces);

}  // namespace tumbril::engine

#endif
