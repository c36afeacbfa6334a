// The highest face and the sum of a run of faces, which is all a throw's tally needs: drawn
// through the lanes, a chunk at a time, so that no whole throw is stored. Measured
// (bench/generator_bench.cpp, extremes/avx2): the face stream into a buffer and a pass over
// it took 1.98 ns a face; the lanes keeping their own extremes take 0.69 ns.
#include "throw_extremes.h"

#include "core/interrupt_cadence.h"
#include "core/interrupts.h"

#include <algorithm>

namespace tumbril::engine {

namespace {

// The least number of faces worth the lanes.
constexpr int64_t lanes_from_faces = 1024;
// Steps a lane takes in one chunk, between looks at the interrupt flag.
constexpr int64_t steps_per_chunk = core::dice_per_lane_between_looks;

void add_face(Extremes& found, int32_t face) {
    found.highest = std::max(found.highest, face);
    found.sum += face;
}

}  // namespace

Extremes faces_extremes(BulkPath path, RandomSource& source, int64_t count, double faces) {
    Extremes found;
    while (count >= lanes_from_faces) {
        const int64_t per_lane = std::min(steps_per_chunk, count / lane_count);
        LaneStates lanes = lane_starts(source, static_cast<uint64_t>(per_lane));
        int32_t highest[lane_count];
        int64_t sum[lane_count];
        lane_extremes(path, lanes, per_lane, faces, highest, sum);
        for (int lane = 0; lane < lane_count; ++lane) {
            found.highest = std::max(found.highest, highest[lane]);
            found.sum += sum[lane];
        }
        source = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        count -= per_lane * lane_count;
        if (core::interrupt_pending()) return found;  // the caller stops too
    }
    for (; count > 0; --count) add_face(found, face_from_uniform(next_uniform(source), faces));
    return found;
}

}  // namespace tumbril::engine
