// The lanes in plain C++, for processors without AVX2: integer steps, one lane after another.
#include "core/interrupts.h"
#include "targets.h"

namespace tumbril::engine::portable {

namespace {

constexpr int lane_count = 16;
// Counted in reals over all sixteen lanes together; lane_throws divides by lane_count to get dice
// per lane.
constexpr int64_t reals_between_looks = core::reals_between_looks / 4;

// (a * s) mod m for m = 2^31 - c: the product is below 2^47, and 2^31 = c modulo m, so one
// fold of the high bits and one subtraction reduce it exactly.
template <const GeneratorComponent& component>
inline uint32_t step(uint32_t s) {
    constexpr auto m = static_cast<uint64_t>(component.modulus);
    constexpr uint64_t c = (uint64_t{1} << 31) - m;
    const uint64_t p = s * static_cast<uint64_t>(component.multiplier);
    // The high part p >> 31 is below 2^16, so r exceeds 2^31 by little for a small c: it still
    // fits 32 bits, and one subtraction of m brings it below m.
    const uint64_t r = (p & 0x7FFFFFFF) + (p >> 31) * c;
    return static_cast<uint32_t>(r >= m ? r - m : r);
}

// The combination of both new states, scaled and mapped: multiply, then add, then truncate
// (t is at least 1, so truncation is the floor).
inline int32_t face(uint32_t s1, uint32_t s2, double faces) {
    // The unsigned difference may wrap, but as both states are below 2^31 the cast recovers the
    // signed one: 5 and 8 give -3, which becomes combination_modulus - 3. Equal states give 0,
    // which becomes combination_modulus, so z is never zero.
    int32_t z = static_cast<int32_t>(s1 - s2);
    if (z <= 0) z += combination_modulus;
    double u = static_cast<double>(z) * uniform_scale;
    double t = u * faces;
    t = t + 1.0;
    return static_cast<int32_t>(t);
}

// A working copy in unsigned integers, as step takes them; every kernel loads it first and must
// store it back, or the lanes would repeat the same reals.
struct Lanes {
    uint32_t s1[lane_count];
    uint32_t s2[lane_count];
};

Lanes load(const LaneStates& lanes) {
    Lanes l;
    for (int i = 0; i < lane_count; ++i) {
        l.s1[i] = static_cast<uint32_t>(lanes.s1[i]);
        l.s2[i] = static_cast<uint32_t>(lanes.s2[i]);
    }
    return l;
}

void store(const Lanes& l, LaneStates& lanes) {
    for (int i = 0; i < lane_count; ++i) {
        lanes.s1[i] = static_cast<int32_t>(l.s1[i]);
        lanes.s2[i] = static_cast<int32_t>(l.s2[i]);
    }
}

void lane_faces(LaneStates& lanes, int64_t steps, double faces, int32_t* out) {
    Lanes l = load(lanes);
    for (int i = 0; i < lane_count; ++i) {
        uint32_t s1 = l.s1[i], s2 = l.s2[i];
        // Each lane fills its own contiguous run: with 1000 steps, lane 2 writes out[2000] to
        // out[2999]. Lanes started `steps` apart therefore leave `out` in sequence order.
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

void lane_extremes(LaneStates& lanes, int64_t steps, double faces, int32_t* highest, int64_t* sum) {
    Lanes l = load(lanes);
    for (int i = 0; i < lane_count; ++i) {
        uint32_t s1 = l.s1[i], s2 = l.s2[i];
        // Zero lies below every face, so the first die always replaces it; with no steps both
        // results stay 0.
        int32_t most = 0;
        int64_t total = 0;
        for (int64_t j = 0; j < steps; ++j) {
            s1 = step<first_component>(s1);
            s2 = step<second_component>(s2);
            const int32_t f = face(s1, s2, faces);
            most = f > most ? f : most;
            total += f;
        }
        l.s1[i] = s1, l.s2[i] = s2;
        highest[i] = most;
        sum[i] = total;
    }
    store(l, lanes);
}

void lane_throws(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                 const LaneTally& tally) {
    Lanes l = load(lanes);
    // Carried across throws, so throws of few dice still reach the look at the interrupt flag.
    int32_t dice_since_check = 0;
    for (int64_t t = 0; t < throws; ++t) {
        int32_t highest[lane_count] = {};
        int32_t sum[lane_count] = {};
        // All lanes advance one die at a time, so each lane's throw is `dice` consecutive reals of
        // its own run. The sums are 32 bits wide, so the dice times the faces must fit in them.
        for (int32_t d = 0; d < dice; ++d) {
            for (int i = 0; i < lane_count; ++i) {
                l.s1[i] = step<first_component>(l.s1[i]);
                l.s2[i] = step<second_component>(l.s2[i]);
                int32_t f = face(l.s1[i], l.s2[i], faces);
                highest[i] = f > highest[i] ? f : highest[i];
                sum[i] += f;
            }
            if (++dice_since_check == reals_between_looks / lane_count) {
                dice_since_check = 0;
                // Leaves in the middle of a throw, which is then counted in neither table.
                if (core::interrupt_pending()) return store(l, lanes);  // the caller stops
            }
        }
        for (const CountTable* table : {&tally.first, &tally.second}) {
            if (table->counts == nullptr) continue;
            // Two dice with highest 6 and sum 9, in a joint table of 11 sums a row, give 5 * 11 +
            // 7 = 62; lane 3 at a stride of 66 adds 198, entry 260. The index is formed in 32
            // bits, so every lane's entries must fit in them.
            for (int i = 0; i < lane_count; ++i)
                count_one(*table, (highest[i] - 1) * table->highest_weight +
                                      (sum[i] - dice) * table->sum_weight + i * table->lane_stride);
        }
    }
    store(l, lanes);
}

#define TUMBRIL_LANES_INLINE __attribute__((always_inline)) inline

// Two counts as doubles.
template <typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void to_doubles(const Counts& counts, Doubles& doubles) {
    // The conversion keeps the number of elements, so `counts` must hold exactly two as well.
    static_assert(sizeof(Doubles) == 2 * sizeof(double));
    doubles = __builtin_convertvector(counts, Doubles);
}

}  // namespace

#include "probability_loop.h"

// Two doubles at once, what every 64-bit target's vectors hold.
double lane_probabilities(const int32_t* counts, double* probabilities, const double* previous,
                          double t, size_t begin, size_t end) {
    return probability_loop<2>(counts, probabilities, previous, t, begin, end);
}

// `above` is both read and updated, so a table handed over in slices must go from its top slice
// down, passing the same variable along.
double lane_at_least_probabilities(const int32_t* highest, double* probabilities,
                                   const double* previous, double t, size_t begin, size_t end,
                                   int32_t& above) {
    return at_least_loop<2>(highest, probabilities, previous, t, begin, end, above);
}

// Every processor.
bool runs_on(const ProcessorWords&) { return true; }

constexpr LanePath lane_path{
    "portable",
    lane_count,
    reals_between_looks,
    false,
    runs_on,
    {lane_faces, lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
// Fails the build if a changed lane count or cadence no longer divides evenly, which the division
// in lane_throws relies on.
static_assert(cadence_fits(lane_path));

}  // namespace tumbril::engine::portable
