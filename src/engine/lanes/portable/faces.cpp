// The portable faces kernel, for the tests and benchmarks only (lanes/faces_seam.h): a file of
// its own, in a library the program does not link.
#include "lanes/faces_seam.h"

#include "lanes/portable/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

#include "lanes/portable/steps.h"

// FacesKernel (lanes/faces_seam.h), lane after lane.
void lane_faces(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    Lanes l = load(lanes);
    for (int i = 0; i < lane_count; ++i) {
        uint32_t s1 = l.s1[i], s2 = l.s2[i];
        int32_t* lane_out = out + i * steps;
        for (int64_t j = 0; j < steps; ++j) {
            s1 = step<first_component>(s1);
            s2 = step<second_component>(s2);
            lane_out[j] = face(s1, s2, faces);
        }
        l.s1[i] = s1;
        l.s2[i] = s2;
    }
    store(l, lanes);
}

}  // namespace

constexpr FacesKernel faces = lane_faces;

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/portable/end.h"
