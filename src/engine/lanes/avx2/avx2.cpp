// The lanes with AVX2: four vectors of four lanes per component, states held as exact integers
// in doubles. This file holds AVX2's row and its kernels, compiled within its region
// (begin.h): its primitives are primitives.h's, the loops are the shared ones.
#if defined(__x86_64__)

#include "core/interrupts.h"
#include "lanes/extensions.h"
#include "lanes/shapes.h"
#include "lanes/targets.h"

#include "lanes/avx2/begin.h"

namespace tumbril::engine::TUMBRIL_LANES_TARGET {

namespace {

// The primitives, then the loops over them, each header over those before it.
#include "lanes/avx2/primitives.h"

#include "lanes/shared/vector_steps.h"

#include "lanes/shared/vector_loops.h"

// One die: the loop of one or two dice.
template <SmallCount How, bool Shared>
TUMBRIL_LANES_INLINE void one_die_throws(VectorLanes& v, int64_t throws, const Constants& k,
                                         const VectorTable& table) {
    small_throws<How, Shared>(v, throws, k, &table);
}

constexpr int probability_width = width;

// Four counts as doubles.
template <typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void to_doubles(const Counts& counts, Doubles& doubles) {
    static_assert(sizeof(Doubles) == sizeof(__m256d));
    doubles = __builtin_convertvector(counts, Doubles);
}

}  // namespace

#include "lanes/shared/probability_loop.h"
#include "lanes/shared/vector_kernels.h"

// AVX2, and a system that saves the 256-bit registers.
bool runs_on(const ProcessorWords& words) {
    return extensions::wide_registers(words) && extensions::has(words.leaf7_ebx, extensions::avx2);
}

constexpr LanePath lane_path{
    TUMBRIL_LANES_NAME,
    lane_count,
    reals_between_looks,
    true,
    runs_on,
    {lane_extremes, lane_throws, lane_probabilities, lane_at_least_probabilities}};
static_assert(cadence_fits(lane_path) && lane_path.lane_count == 16);

}  // namespace tumbril::engine::TUMBRIL_LANES_TARGET

#include "lanes/avx2/end.h"

#endif
