// The lanes' faces, one by one, for the tests and benchmarks.
#include "face_stream.h"

namespace tumbril::engine {

void lane_faces(const LanePath& lane_path, LaneStates& lanes, int64_t steps, double faces,
                int32_t* out) {
    lane_path.kernels.faces(lanes, steps, faces, out);
}

void bulk_faces(const LanePath& lane_path, RandomSource& source, int32_t* out, size_t count,
                double faces) {
    const int lane_count = lane_path.lane_count;
    const size_t per_lane = count / static_cast<size_t>(lane_count);
    if (per_lane > 0) {
        LaneStates lanes = lane_starts(source, per_lane, lane_count);
        lane_faces(lane_path, lanes, static_cast<int64_t>(per_lane), faces, out);
        source = lane_state(lanes, lane_count - 1);  // the last lane ends where the run ends
    }
    for (size_t i = per_lane * static_cast<size_t>(lane_count); i < count; ++i)
        out[i] = face_from_uniform(next_uniform(source), faces);
}

}  // namespace tumbril::engine
