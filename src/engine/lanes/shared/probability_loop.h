// Automatic mode's pass over a table (automatic/probability_pass.h) in vectors of doubles, written
// once: each path's file includes it inside its own namespace and instantiates it in its
// kernel for its width, under its own attributes; the emulated AVX-512 path compiles it for
// any processor. The division, the absolute value and the comparison are each exact per
// element, the same operations as the plain loops (highest_to_at_least, compute_probabilities,
// then largest_difference); only the order in which the largest difference is sought changes, and
// the largest of numbers is the same in any order (every difference is +0 or more: no sign of
// zero to tell apart). Internal to the lanes. No include guard.

#include "lanes/shared/in_region.h"

// Each path supplies, before it includes this file, the width of its vectors of doubles,
// probability_width, and to_doubles(counts, doubles), its conversion of that many counts to
// doubles (exact for every 32-bit integer); both are checked below.

// The vector types of each width (an attribute's size cannot depend on a template argument).
template <int vector_width>
struct ProbabilityVectors;
#define TUMBRIL_PROBABILITY_VECTORS(n)                                            \
    template <>                                                                   \
    struct ProbabilityVectors<n> {                                                \
        typedef double Doubles __attribute__((vector_size(n * sizeof(double))));  \
        typedef uint64_t Words __attribute__((vector_size(n * sizeof(double))));  \
        typedef int32_t Counts __attribute__((vector_size(n * sizeof(int32_t)))); \
    };
TUMBRIL_PROBABILITY_VECTORS(2)
TUMBRIL_PROBABILITY_VECTORS(4)
TUMBRIL_PROBABILITY_VECTORS(8)
#undef TUMBRIL_PROBABILITY_VECTORS

static_assert(std::is_same_v<decltype(probability_width), const int>,
              "the target's probability_width is not an int");
static_assert(
    []<typename Vectors = ProbabilityVectors<probability_width>>() {
        using Counts = typename Vectors::Counts;
        using Doubles = typename Vectors::Doubles;
        return requires {
            static_cast<void (*)(const Counts&, Doubles&)>(&to_doubles<Counts, Doubles>);
        };
    }(),
    "the target's primitive to_doubles<Counts, Doubles> is not void (*)(const Counts&, Doubles&)");

// Entry i of the previous table, for a pass that compares (one that does not has none).
template <bool compares>
TUMBRIL_LANES_INLINE const double* previous_at(const double* previous, size_t i) {
    if constexpr (compares) return previous + i;
    return nullptr;
}

// One step of the pass: p = count / t stored, and with `previous` the change from it kept in
// `largest` when it is larger: `difference > largest ? difference : largest`, a maximum or a
// compare and a blend, passes over a difference that is not a number.
template <bool compares, typename Counts, typename Doubles>
TUMBRIL_LANES_INLINE void probability_step(const Counts& c, double* probabilities,
                                           const double* previous, const Doubles& ts,
                                           Doubles& largest) {
    using Words =
        typename ProbabilityVectors<static_cast<int>(sizeof(Doubles) / sizeof(double))>::Words;
    constexpr uint64_t magnitude = ~(uint64_t{1} << 63);  // fabs clears the sign bit
    Doubles p;
    to_doubles(c, p);
    p /= ts;
    __builtin_memcpy(probabilities, &p, sizeof p);
    if constexpr (compares) {
        Doubles q;
        __builtin_memcpy(&q, previous, sizeof q);
        const auto difference =
            reinterpret_cast<Doubles>(reinterpret_cast<Words>(p - q) & magnitude);
        largest = difference > largest ? difference : largest;
    }
}

// The same for one entry.
template <bool compares>
TUMBRIL_LANES_INLINE void probability_step(int32_t count, double* probability,
                                           const double* previous, double t, double& largest) {
    *probability = static_cast<double>(count) / t;
    if constexpr (compares) {
        const double difference = __builtin_fabs(*probability - *previous);
        if (difference > largest) largest = difference;
    }
}

// The largest of `result` and a vector's lanes.
template <typename Doubles>
TUMBRIL_LANES_INLINE double largest_lane(const Doubles& largest, double result) {
    for (size_t lane = 0; lane < sizeof largest / sizeof(double); ++lane)
        if (largest[lane] > result) result = largest[lane];
    return result;
}

// The pass over [begin, end) with vectors of `vector_width` doubles, two vectors at a time
// into two maxima so that neither waits for the other; the last few entries one by one.
template <int vector_width, bool compares>
TUMBRIL_LANES_INLINE double probability_loop(const int32_t* counts, double* probabilities,
                                             const double* previous, double t, size_t begin,
                                             size_t end) {
    using Doubles = typename ProbabilityVectors<vector_width>::Doubles;
    using Counts = typename ProbabilityVectors<vector_width>::Counts;
    constexpr auto n = static_cast<size_t>(vector_width);
    const Doubles ts = t - Doubles{};
    Doubles largest = {}, largest_odd = {};
    size_t i = begin;
    for (; i + 2 * n <= end; i += 2 * n) {
        Counts c, c_odd;
        __builtin_memcpy(&c, counts + i, sizeof c);
        __builtin_memcpy(&c_odd, counts + i + n, sizeof c_odd);
        probability_step<compares>(c, probabilities + i, previous_at<compares>(previous, i), ts,
                                   largest);
        probability_step<compares>(c_odd, probabilities + i + n,
                                   previous_at<compares>(previous, i + n), ts, largest_odd);
    }
    double result = largest_lane(largest_odd, largest_lane(largest, 0.0));
    for (; i < end; ++i)
        probability_step<compares>(counts[i], probabilities + i, previous_at<compares>(previous, i),
                                   t, result);
    return result;
}

// LaneKernels::probabilities: the loop for a pass that compares, or for one that does not.
template <int vector_width>
TUMBRIL_LANES_INLINE double probability_loop(const int32_t* counts, double* probabilities,
                                             const double* previous, double t, size_t begin,
                                             size_t end) {
    if (previous == nullptr)
        return probability_loop<vector_width, false>(counts, probabilities, nullptr, t, begin, end);
    return probability_loop<vector_width, true>(counts, probabilities, previous, t, begin, end);
}

// The suffix sums of a vector's lanes, in place: lane l gets lanes l and above added. Each
// step adds the lanes `by` places above, zeros coming in at the top. (Vectors go by reference:
// the emulated path's are wider than its registers.)
template <typename Counts, size_t by, size_t... lane>
TUMBRIL_LANES_INLINE void add_lanes_above(Counts& c, std::index_sequence<lane...>) {
    constexpr size_t n = sizeof...(lane);
    c += __builtin_shufflevector(c, Counts{}, (lane + by < n ? lane + by : n)...);
    if constexpr (2 * by < n) add_lanes_above<Counts, 2 * by>(c, std::index_sequence<lane...>{});
}

// Every lane holding lane 0's count.
template <typename Counts, size_t... lane>
TUMBRIL_LANES_INLINE void spread_lane_zero(Counts& c, std::index_sequence<lane...>) {
    c = __builtin_shufflevector(c, c, (lane * 0)...);
}

// The at-least counts of the vector at `highest`: its own suffix sums plus `throws_above`,
// which then takes in the vector's throws (the one addition that waits for the vector before).
template <typename Counts, size_t n>
TUMBRIL_LANES_INLINE Counts at_least_counts(const int32_t* highest, Counts& throws_above) {
    const auto lanes = std::make_index_sequence<n>{};
    Counts c;
    __builtin_memcpy(&c, highest, sizeof c);
    add_lanes_above<Counts, 1>(c, lanes);
    const Counts at_least = c + throws_above;
    spread_lane_zero(c, lanes);
    throws_above += c;
    return at_least;
}

// The pass over entries [begin, end) of the at-least table, its counts the suffix sums of the
// counts by highest die taken from the top down: at_least[k] = above + highest[k] + ... +
// highest[end - 1], in 32-bit integers (the order of integer additions changes no sum). Two
// vectors at a time into two maxima, as probability_loop; `above` leaves holding the throws
// from `begin` up.
template <int vector_width, bool compares>
TUMBRIL_LANES_INLINE double at_least_loop(const int32_t* highest, double* probabilities,
                                          const double* previous, double t, size_t begin,
                                          size_t end, int32_t& above) {
    using Doubles = typename ProbabilityVectors<vector_width>::Doubles;
    using Counts = typename ProbabilityVectors<vector_width>::Counts;
    constexpr auto n = static_cast<size_t>(vector_width);
    const Doubles ts = t - Doubles{};
    Doubles largest = {}, largest_odd = {};
    Counts throws_above = above - Counts{};
    size_t i = end;
    for (; i >= begin + 2 * n; i -= 2 * n) {
        const Counts top = at_least_counts<Counts, n>(highest + i - n, throws_above);
        const Counts below = at_least_counts<Counts, n>(highest + i - 2 * n, throws_above);
        probability_step<compares>(top, probabilities + i - n,
                                   previous_at<compares>(previous, i - n), ts, largest);
        probability_step<compares>(below, probabilities + i - 2 * n,
                                   previous_at<compares>(previous, i - 2 * n), ts, largest_odd);
    }
    above = throws_above[0];
    double result = largest_lane(largest_odd, largest_lane(largest, 0.0));
    while (i-- > begin) {
        above += highest[i];
        probability_step<compares>(above, probabilities + i, previous_at<compares>(previous, i), t,
                                   result);
    }
    return result;
}

// LaneKernels::at_least_probabilities, for a pass that compares or one that does not.
template <int vector_width>
TUMBRIL_LANES_INLINE double at_least_loop(const int32_t* highest, double* probabilities,
                                          const double* previous, double t, size_t begin,
                                          size_t end, int32_t& above) {
    if (previous == nullptr)
        return at_least_loop<vector_width, false>(highest, probabilities, nullptr, t, begin, end,
                                                  above);
    return at_least_loop<vector_width, true>(highest, probabilities, previous, t, begin, end,
                                             above);
}

// The path's two kernels of the pass (LaneKernels), in vectors of its probability_width.
TUMBRIL_LANES_KERNEL double lane_probabilities(const int32_t* counts, double* probabilities,
                                               const double* previous, double t, size_t begin,
                                               size_t end) {
    return probability_loop<probability_width>(counts, probabilities, previous, t, begin, end);
}

TUMBRIL_LANES_KERNEL double lane_at_least_probabilities(const int32_t* highest,
                                                        double* probabilities,
                                                        const double* previous, double t,
                                                        size_t begin, size_t end, int32_t& above) {
    return at_least_loop<probability_width>(highest, probabilities, previous, t, begin, end, above);
}
