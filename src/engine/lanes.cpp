// Choosing the lanes' implementation, and their starts along the sequence.
#include "lanes.h"

#include "engine/jump_ahead.h"
#include "lanes_avx2.h"
#include "lanes_avx512.h"
#include "lanes_portable.h"

#include <cstring>

namespace tumbril::engine {

bool bulk_path_available(BulkPath path) {
    if (path == BulkPath::portable) return true;
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return avx512_lanes_supported();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

BulkPath best_bulk_path() {
    static const BulkPath best = bulk_path_available(BulkPath::avx512) ? BulkPath::avx512
                                 : bulk_path_available(BulkPath::avx2) ? BulkPath::avx2
                                                                       : BulkPath::portable;
    return best;
}

const char* bulk_path_name(BulkPath path) {
    switch (path) {
    case BulkPath::portable: return "portable";
    case BulkPath::avx2: return "avx2";
    case BulkPath::avx512: return "avx512";
    }
    return "";
}

BulkPath bulk_path_named(const char* name) {
    if (name != nullptr) {
        for (BulkPath path : {BulkPath::portable, BulkPath::avx2, BulkPath::avx512})
            if (std::strcmp(name, bulk_path_name(path)) == 0 && bulk_path_available(path))
                return path;
    }
    return best_bulk_path();
}

LaneStates lane_starts(RandomSource source, uint64_t stride, int count) {
    const uint64_t jump1 = jump_factor(stride, first_component);
    const uint64_t jump2 = jump_factor(stride, second_component);
    LaneStates lanes;
    lanes.count = count;
    for (int lane = 0; lane < count; ++lane) {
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

void lane_extremes(BulkPath path, LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                   int64_t* sum) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return lane_extremes_avx512(lanes, steps, faces, highest, sum);
    if (path == BulkPath::avx2) return lane_extremes_avx2(lanes, steps, faces, highest, sum);
#endif
    (void)path;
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
