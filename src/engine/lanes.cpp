// The lanes' starts along the sequence, and each call on the path it names.
#include "lanes.h"

#include "engine/jump_ahead.h"
#include "lanes_avx2.h"
#include "lanes_avx512.h"
#include "lanes_portable.h"

namespace tumbril::engine {

// Places the lanes at even distances along one random sequence, reads a lane back as a scalar
// source, and passes the vector work to the kernel of the named path. Callers must name a path
// that bulk_path_available accepts, as the processor is not checked again here.
LaneStates lane_starts(RandomSource source, uint64_t stride, int count) {
    // The powers are formed once, so each further lane costs one modular multiplication per
    // component.
    const uint64_t jump1 = jump_factor(stride, first_component);
    const uint64_t jump2 = jump_factor(stride, second_component);
    LaneStates lanes;
    lanes.count = count;
    for (int lane = 0; lane < count; ++lane) {
        lanes.s1[lane] = source.s1;
        lanes.s2[lane] = source.s2;
        // Advancing after the store leaves lane 0 at the source itself: with stride 1000, lanes 0,
        // 1, 2 start 0, 1000, 2000 steps on.
        source.s1 = state_times(source.s1, jump1, first_component);
        source.s2 = state_times(source.s2, jump2, second_component);
    }
    return lanes;
}

RandomSource lane_state(const LaneStates& lanes, int lane) {
    return RandomSource{lanes.s1[lane], lanes.s2[lane]};
}

void lane_extremes(BulkPath path, LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                   int64_t* sum) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return lane_extremes_avx512(lanes, steps, faces, highest, sum);
    if (path == BulkPath::avx2) return lane_extremes_avx2(lanes, steps, faces, highest, sum);
#endif
    (void)path;
    // Elsewhere than on x86 every path ends here.
    lane_extremes_portable(lanes, steps, faces, highest, sum);
}

void lane_throws(BulkPath path, LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                 const LaneTally& tally) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return lane_throws_avx512(lanes, throws, dice, faces, tally);
    if (path == BulkPath::avx2) return lane_throws_avx2(lanes, throws, dice, faces, tally);
#endif
    (void)path;
    lane_throws_portable(lanes, throws, dice, faces, tally);
}

}  // namespace tumbril::engine
