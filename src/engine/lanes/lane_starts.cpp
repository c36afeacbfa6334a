// The lanes' starts along the sequence.
#include "lanes.h"

#include "random/jump_ahead.h"

namespace tumbril::engine {

// Computes one jump factor per component, once, then reaches each start from the one before by a
// single multiplication; `source` is a copy, so the caller's generator does not move.
LaneStates lane_starts(RandomSource source, uint64_t stride, int count) {
    const uint64_t jump1 = jump_factor(stride, first_component);
    const uint64_t jump2 = jump_factor(stride, second_component);
    LaneStates lanes;
    lanes.count = count;
    for (int lane = 0; lane < count; ++lane) {
        // Stored before the jump, so lane 0 starts at `source` itself.
        lanes.s1[lane] = source.s1;
        lanes.s2[lane] = source.s2;
        source.s1 = state_times(source.s1, jump1, first_component);
        source.s2 = state_times(source.s2, jump2, second_component);
    }
    return lanes;
}

RandomSource lane_state(const LaneStates& lanes, int lane) {
    return RandomSource{lanes.s1[lane], lanes.s2[lane]};
}

}  // namespace tumbril::engine
