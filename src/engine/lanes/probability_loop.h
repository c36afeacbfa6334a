// Automatic mode's pass over a table (engine/probability_pass.h) in vectors of doubles, written
// once: each path's file includes it inside its own namespace and instantiates it in its
// kernel for its width, under its own attributes; the emulated AVX-512 path compiles it for
// any processor. The division, the absolute value and the comparison are each exact per
// element, the same operations as the plain loops (compute_probabilities, then
// largest_difference); only the order in which the largest difference is sought changes, and
// the largest of numbers is the same in any order (every difference is +0 or more: no sign of
// zero to tell apart). Internal to the lanes. No include guard.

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

// The pass over [begin, end) with vectors of `vector_width` doubles; the last few entries one
// by one (LaneKernels::probabilities says what it gives).
template <int vector_width>
__attribute__((always_inline)) inline double probability_loop(const int32_t* counts,
                                                              double* probabilities,
                                                              const double* previous, double t,
                                                              size_t begin, size_t end) {
    using Doubles = typename ProbabilityVectors<vector_width>::Doubles;
    using Words = typename ProbabilityVectors<vector_width>::Words;
    using Counts = typename ProbabilityVectors<vector_width>::Counts;
    constexpr auto n = static_cast<size_t>(vector_width);
    constexpr uint64_t magnitude = ~(uint64_t{1} << 63);  // fabs clears the sign bit
    const Doubles ts = t - Doubles{};
    Doubles largest = Doubles{};
    size_t i = begin;
    for (; i + n <= end; i += n) {
        Counts c;
        __builtin_memcpy(&c, counts + i, sizeof c);
        const Doubles p = __builtin_convertvector(c, Doubles) / ts;
        __builtin_memcpy(probabilities + i, &p, sizeof p);
        if (previous == nullptr) continue;
        Doubles q;
        __builtin_memcpy(&q, previous + i, sizeof q);
        const Words difference = reinterpret_cast<Words>(p - q) & magnitude;
        // `if (difference > largest)` as masks: false for a difference that is not a number.
        const Words bigger =
            reinterpret_cast<Words>(reinterpret_cast<Doubles>(difference) > largest);
        largest = reinterpret_cast<Doubles>((difference & bigger) |
                                            (reinterpret_cast<Words>(largest) & ~bigger));
    }
    double result = 0.0;
    for (size_t lane = 0; lane < n; ++lane)
        if (largest[lane] > result) result = largest[lane];
    for (; i < end; ++i) {
        probabilities[i] = static_cast<double>(counts[i]) / t;
        if (previous == nullptr) continue;
        const double difference = __builtin_fabs(probabilities[i] - previous[i]);
        if (difference > result) result = difference;
    }
    return result;
}
