// The lanes' faces, one by one, for the tests and benchmarks.
#include "faces_seam.h"

#include "core/program_fault.h"
#include "targets.h"

namespace tumbril::engine {

namespace {

struct FacesRow {
    const LanePath* lane_path;
    const FacesKernel* faces;  // its address, a constant: the kernel is another file's
};

// Every row with a faces kernel: the program's table and the emulated row.
constexpr FacesRow faces_rows[] = {
    {&portable::lane_path, &portable::faces},
#if defined(__x86_64__)
    {&avx2::lane_path, &avx2::faces},
    {&avx512::lane_path, &avx512::faces},
    {&avx512_emulated::lane_path, &avx512_emulated::faces},
#endif
};

}  // namespace

FacesKernel faces_kernel(const LanePath& lane_path) {
    for (const FacesRow& row : faces_rows)
        if (row.lane_path == &lane_path) return *row.faces;
    core::program_fault("a lane path without a faces kernel");
}

void lane_faces(const LanePath& lane_path, LaneStates& lanes, int64_t steps, double faces,
                int32_t* out) {
    faces_kernel(lane_path)(lanes, steps, faces, out);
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
