// The lanes in plain C++, for processors without AVX2: integer steps, one lane after another.
// This file holds the portable row and its kernels, compiled within its region (begin.h).
#include "core/interrupts.h"
#include "lanes/targets.h"

#include "lanes/portable/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

#include "lanes/portable/steps.h"

// Counted in reals over all lanes together; lane_throws divides it by lane_count to get dice per
// lane.
constexpr int64_t reals_between_looks = core::reals_between_looks / 4;

// Runs each lane through all its steps before the next lane starts. Faces 3, 5, 2 in a lane give
// highest 5 and sum 10; zero steps give 0 and 0. It does not look for interrupts.
TUMBRIL_LANES_KERNEL void lane_extremes(LaneStates& lanes, int64_t steps, double faces,
                                        int32_t* highest, int64_t* sum) {
    Lanes l = load(lanes);
    for (int i = 0; i < lane_count; ++i) {
        uint32_t s1 = l.s1[i], s2 = l.s2[i];
        // Below every face, since face gives at least 1, so the first die replaces it.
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

TUMBRIL_LANES_KERNEL void lane_throws(LaneStates& lanes, int64_t throws, int32_t dice, double faces,
                                      const LaneTally& tally) {
    // The dice advance this copy, so every exit must store it, or the next call would repeat the
    // same dice.
    Lanes l = load(lanes);
    int32_t dice_since_check = 0;
    for (int64_t t = 0; t < throws; ++t) {
        int32_t highest[lane_count] = {};
        // 32 bits per throw: dice times faces must stay below 2^31.
        int32_t sum[lane_count] = {};
        for (int32_t d = 0; d < dice; ++d) {
            for (int i = 0; i < lane_count; ++i) {
                l.s1[i] = step<first_component>(l.s1[i]);
                l.s2[i] = step<second_component>(l.s2[i]);
                int32_t f = face(l.s1[i], l.s2[i], faces);
                highest[i] = f > highest[i] ? f : highest[i];
                sum[i] += f;
            }
            // The count carries over from throw to throw, so short throws reach the look too, and
            // a long throw is interrupted midway, its dice left uncounted.
            if (++dice_since_check == reals_between_looks / lane_count) {
                dice_since_check = 0;
                if (core::interrupt_pending()) return store(l, lanes);  // the caller stops
            }
        }
        // Both tables count the same throw: dice 3 and 5 enter each as highest 5, sum 8.
        for (const CountTable* table : {&tally.first, &tally.second}) {
            if (table->counts == nullptr) continue;
            for (int i = 0; i < lane_count; ++i)
                count_one(*table, table->entry_of_throw(highest[i], sum[i], dice, i));
        }
    }
    store(l, lanes);
}

// Two doubles at once, what every 64-bit target's vectors hold.
constexpr int probability_width = 2;

// Two counts as doubles.
template <typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void to_doubles(const Counts& counts, Doubles& doubles) {
    // Ties this conversion to probability_width: changing that width alone stops the build here.
    static_assert(sizeof(Doubles) == 2 * sizeof(double));
    doubles = __builtin_convertvector(counts, Doubles);
}

}  // namespace

#include "lanes/shared/probability_loop.h"

// Every processor.
bool runs_on(const ProcessorWords&) { return true; }

// Must follow the include above, which defines the last two kernels.
constexpr LanePath lane_path{
    TUMBRIL_LANES_NAME,
    lane_count,
    reals_between_looks,
    false,
    runs_on,
    {lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
static_assert(cadence_fits(lane_path));

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/portable/end.h"
