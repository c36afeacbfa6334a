// Choosing the lanes' implementation, and the sequence-order face stream built on them.
#include "lanes.h"

#include <cstring>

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

void lane_faces(BulkPath path, LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return lane_faces_avx512(lanes, steps, faces, out);
    if (path == BulkPath::avx2) return lane_faces_avx2(lanes, steps, faces, out);
#endif
    (void)path;
    lane_faces_portable(lanes, steps, faces, out);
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

void bulk_faces(BulkPath path, RandomSource& source, int32_t* out, size_t count, double faces) {
    const int lanes_here = lanes_of(path);
    const size_t per_lane = count / lanes_here;
    if (per_lane > 0) {
        LaneStates lanes = lane_starts(source, per_lane, lanes_here);
        lane_faces(path, lanes, static_cast<int64_t>(per_lane), faces, out);
        source = lane_state(lanes, lanes_here - 1);  // the last lane ends where the run ends
    }
    for (size_t i = per_lane * lanes_here; i < count; ++i)
        out[i] = face_from_uniform(next_uniform(source), faces);
}
