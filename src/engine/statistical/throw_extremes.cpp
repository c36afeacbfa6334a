// The highest face and the sum of a run of faces, which is all a throw's tally needs: drawn
// through the lanes, a chunk at a time, so that no whole throw is stored. Measured
// (bench/generator_bench.cpp, extremes/avx2): the face stream into a buffer and a pass over
// it took 1.98 ns a face; the lanes keeping their own extremes take 0.69 ns.
#include "statistical/throw_extremes.h"

#include "core/interrupts.h"

#include <algorithm>

namespace tumbril::engine {

namespace {

// The least number of faces worth the lanes.
constexpr int64_t lanes_from_faces = 1024;
static_assert(lanes_from_faces >= most_lanes);

}  // namespace

Extremes faces_extremes(const LanePath& lane_path, RandomSource& source, int64_t count,
                        double faces) {
    Extremes found;
    const int lane_count = lane_path.lane_count;
    while (count >= lanes_from_faces) {
        const int64_t per_lane = std::min(lane_steps_between_looks(lane_path), count / lane_count);
        LaneStates lanes = lane_starts(source, static_cast<uint64_t>(per_lane), lane_count);
        int32_t highest[most_lanes];
        int64_t sum[most_lanes];
        lane_extremes(lane_path, lanes, per_lane, faces, highest, sum);
        for (int lane = 0; lane < lane_count; ++lane) add_extremes(found, highest[lane], sum[lane]);
        source = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        count -= per_lane * lane_count;
        if (core::interrupt_pending()) return found;  // the caller stops too
    }
    for (; count > 0; --count) {
        const int32_t face = face_from_uniform(next_uniform(source), faces);
        add_extremes(found, face, face);
    }
    return found;
}

}  // namespace tumbril::engine
