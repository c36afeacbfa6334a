// Block lanes of the random source: many reals at once, exactly the single-step sequence.
// Internal to the engine.
//
// Each lane owns a contiguous run of the sequence, as many lanes as the path has. A lane
// starts at its run by jumping ahead (multiplying the state by a power of the multiplier) and
// then steps by the multiplier itself, so a throw's dice stay in one lane and every product
// stays below 2^47: exact in a double, which lets the vector paths reduce it with double
// arithmetic. The face map stays multiply, then add, then truncate, never fused; the vector
// throws add the 1 to the truncated product instead, where face_is_floor_plus_one says that
// is the same face.
#ifndef TUMBRIL_ENGINE_LANES_H
#define TUMBRIL_ENGINE_LANES_H

#include "core/interrupt_cadence.h"
#include "count_table.h"
#include "engine/lane_path.h"
#include "random/random_source.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// The most lanes of any path (AVX-512's thirty-two), the room of every lane table.
constexpr int most_lanes = 32;

// The state of every lane; the first `count` are in use.
struct LaneStates {
    int count = 0;
    alignas(64) int32_t s1[most_lanes];
    alignas(64) int32_t s2[most_lanes];
};

// The kernels of one path, over its lane_count lanes.
struct LaneKernels {
    // Each lane takes `steps` steps (at most 2^16, the lanes' cadence); highest[l] and sum[l]
    // get the largest face and the sum of the faces of lane l.
    void (*extremes)(LaneStates& lanes, int64_t steps, double faces, int32_t* highest,
                     int64_t* sum);
    // Each lane makes `throws` throws of `dice` dice (at least 1), each counted in `tally`.
    // Looks at the interrupt flag every lane_steps_between_looks dice, and returns at once
    // when it is up (the lanes and counts are then of no use: the caller stops too).
    void (*throws)(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                   const LaneTally& tally);
    // Automatic mode's pass over entries [begin, end) of a table (shared/probability_loop.h):
    // probabilities[i] = counts[i] / t, one IEEE division each; with `previous`, returns the
    // largest |probabilities[i] - previous[i]|, differences that are not numbers passed over,
    // otherwise (and for no entries) 0. Looks at no interrupt: callers hand it slices.
    double (*probabilities)(const int32_t* counts, double* probabilities, const double* previous,
                            double t, size_t begin, size_t end);
    // The same for the at-least table, its counts the suffix sums of the counts by highest die
    // `highest`, from the top of [begin, end) down, plus `above`, the throws whose highest die
    // lies at `end` or beyond; `above` leaves holding the throws from `begin` up.
    double (*at_least_probabilities)(const int32_t* highest, double* probabilities,
                                     const double* previous, double t, size_t begin, size_t end,
                                     int32_t& above);
};

// One lane path: what it is called (TUMBRILCOXAST_LANES), how many lanes it steps,
// how often it looks at the interrupt flag, whether it needs face_is_floor_plus_one, which
// processors run it, and its kernels. One row per path, in the table of lane_paths().
struct LanePath {
    const char* name;
    int lane_count;
    // core::reals_between_looks is stated in reals of the AVX2 lanes; each path turns that
    // time into its own reals (the portable lanes take some four times as long a real).
    int64_t reals_between_looks;
    // The kernels form each face as floor(u * F) + 1, the same face only where
    // face_is_floor_plus_one(F); a run whose faces are not safe for that takes the exact path.
    bool forms_faces_as_floor_plus_one;
    // Whether a processor with these words runs the kernels (lane_path_runs_on).
    bool (*runs_on)(const ProcessorWords& words);
    LaneKernels kernels;
};

// Steps (dice) each lane of the path takes between two looks.
constexpr int64_t lane_steps_between_looks(const LanePath& lane_path) {
    return lane_path.reals_between_looks / lane_path.lane_count;
}
// The same where every count waits for memory, in tables beyond the caches: the memory sets
// the pace there, the same reals on every path.
constexpr int64_t lane_steps_between_looks_beyond_caches(const LanePath& lane_path) {
    return core::reals_between_looks_beyond_caches / lane_path.lane_count;
}
// Every path's cadence is whole steps of all its lanes, and the extremes' sums stay exact in
// a double for chunks of that many steps.
constexpr bool cadence_fits(const LanePath& lane_path) {
    return lane_path.lane_count <= most_lanes &&
           lane_steps_between_looks(lane_path) * lane_path.lane_count ==
               lane_path.reals_between_looks &&
           lane_steps_between_looks_beyond_caches(lane_path) * lane_path.lane_count ==
               core::reals_between_looks_beyond_caches &&
           lane_steps_between_looks(lane_path) <= int64_t{1} << 16;
}

// The path a run with these faces takes on `path`: the path itself, or the exact one where
// the path's faces would not be exact (face_is_floor_plus_one false).
const LanePath& lane_path_for_faces(const LanePath& lane_path, bool faces_safe_for_floor_plus_one);

// The kernels of the lane path (LaneKernels says what each does).
inline void lane_extremes(const LanePath& lane_path, LaneStates& lanes, int64_t steps, double faces,
                          int32_t* highest, int64_t* sum) {
    lane_path.kernels.extremes(lanes, steps, faces, highest, sum);
}
inline void lane_throws(const LanePath& lane_path, LaneStates& lanes, int64_t throws, int32_t dice,
                        double faces, const LaneTally& tally) {
    lane_path.kernels.throws(lanes, throws, dice, faces, tally);
}

// `count` lanes (at most most_lanes); lane l starts l * stride steps after `source`.
LaneStates lane_starts(RandomSource source, uint64_t stride, int count);
// The state of one lane.
RandomSource lane_state(const LaneStates& lanes, int lane);

}  // namespace tumbril::engine

#endif
