// The faces kernel of a vector path (lanes/faces_seam.h), for the tests and benchmarks only,
// written once over the steps of vector_steps.h: each vector target's faces.cpp includes it
// inside its own namespace and its region (lanes/<target>/begin.h), after those steps. The
// program never calls it, and links none of it. Internal to the lanes. No include guard.
#include "lanes/shared/in_region.h"

TUMBRIL_LANES_INLINE Indices step_group(VectorLanes& v, int g, const Constants& k) {
    v.s1[g] = mod_step(v.s1[g], k.a1, k.ratio1, k.m1);
    v.s2[g] = mod_step(v.s2[g], k.a2, k.ratio2, k.m2);
    return face(v.s1[g], v.s2[g], k);
}

// FacesKernel (lanes/faces_seam.h).
TUMBRIL_LANES_KERNEL void lane_faces(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    const Constants k = constants(faces);
    VectorLanes v = load(lanes);
    int64_t j = 0;
    // `width` steps at a time, every group's step before the next step of any, then a
    // transpose per group turns them into runs of one lane each.
    for (; j + width <= steps; j += width) {
        Indices f[groups][width];
#pragma GCC unroll 8
        for (int r = 0; r < width; ++r)
#pragma GCC unroll 4
            for (int g = 0; g < groups; ++g) f[g][r] = step_group(v, g, k);
        for (int g = 0; g < groups; ++g) {
            transpose(f[g]);
            for (int i = 0; i < width; ++i)
                store_indices(out + (width * g + i) * steps + j, f[g][i]);
        }
    }
    for (; j < steps; ++j) {
        alignas(64) int32_t f[lane_count];
        for (int g = 0; g < groups; ++g) store_indices(f + width * g, step_group(v, g, k));
        for (int i = 0; i < lane_count; ++i) out[i * steps + j] = f[i];
    }
    store(v, lanes);
}
