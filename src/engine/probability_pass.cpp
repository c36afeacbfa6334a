// The pass over a table in vectors of doubles, written once and compiled for each path of the
// lanes: the vector width is the target's, the operations the same. The division, the
// absolute value and the comparison are each exact per element, the same operations as the
// plain loops (compute_probabilities, then largest_difference); only the order in which the
// largest difference is sought changes, and the largest of numbers is the same in any order
// (every difference is +0 or more: no sign of zero to tell apart).
#include "probability_pass.h"

#include "core/interrupts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tumbril::engine {

namespace {

#define TUMBRIL_PASS_INLINE __attribute__((always_inline)) inline

// The vector types of each width (an attribute's size cannot depend on a template argument).
template <size_t width>
struct Vectors;
#define TUMBRIL_PASS_VECTORS(width)                                                    \
    template <>                                                                        \
    struct Vectors<width> {                                                            \
        typedef double Doubles __attribute__((vector_size(width * sizeof(double))));   \
        typedef uint64_t Words __attribute__((vector_size(width * sizeof(double))));   \
        typedef int32_t Counts __attribute__((vector_size(width * sizeof(int32_t))));  \
    };
TUMBRIL_PASS_VECTORS(2)
TUMBRIL_PASS_VECTORS(4)
TUMBRIL_PASS_VECTORS(8)
#undef TUMBRIL_PASS_VECTORS

// The pass over [begin, end) with vectors of `width` doubles; the last few entries one by one.
template <size_t width>
TUMBRIL_PASS_INLINE double pass_in_vectors(const int32_t* counts, double* probabilities,
                                           const double* previous, double t, size_t begin,
                                           size_t end) {
    using Doubles = typename Vectors<width>::Doubles;
    using Words = typename Vectors<width>::Words;
    using Counts = typename Vectors<width>::Counts;
    constexpr uint64_t magnitude = ~(uint64_t{1} << 63);  // fabs clears the sign bit
    const Doubles ts = t - Doubles{};
    Doubles largest = Doubles{};
    size_t i = begin;
    for (; i + width <= end; i += width) {
        Counts c;
        std::memcpy(&c, counts + i, sizeof c);
        const Doubles p = __builtin_convertvector(c, Doubles) / ts;
        std::memcpy(probabilities + i, &p, sizeof p);
        if (previous == nullptr) continue;
        Doubles q;
        std::memcpy(&q, previous + i, sizeof q);
        const Words difference = reinterpret_cast<Words>(p - q) & magnitude;
        // `if (difference > largest)` as masks: false for a difference that is not a number.
        const Words bigger = reinterpret_cast<Words>(reinterpret_cast<Doubles>(difference) > largest);
        largest = reinterpret_cast<Doubles>((difference & bigger) |
                                            (reinterpret_cast<Words>(largest) & ~bigger));
    }
    double result = 0.0;
    for (size_t lane = 0; lane < width; ++lane)
        if (largest[lane] > result) result = largest[lane];
    for (; i < end; ++i) {
        probabilities[i] = static_cast<double>(counts[i]) / t;
        if (previous == nullptr) continue;
        const double difference = std::fabs(probabilities[i] - previous[i]);
        if (difference > result) result = difference;
    }
    return result;
}

double pass_portable(const int32_t* counts, double* probabilities, const double* previous,
                     double t, size_t begin, size_t end) {
    return pass_in_vectors<2>(counts, probabilities, previous, t, begin, end);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) double pass_avx2(const int32_t* counts, double* probabilities,
                                                  const double* previous, double t,
                                                  size_t begin, size_t end) {
    return pass_in_vectors<4>(counts, probabilities, previous, t, begin, end);
}

__attribute__((target("avx512f"))) double pass_avx512(const int32_t* counts,
                                                       double* probabilities,
                                                       const double* previous, double t,
                                                       size_t begin, size_t end) {
    return pass_in_vectors<8>(counts, probabilities, previous, t, begin, end);
}
#endif

double table_pass(BulkPath path, const core::RunArray<int32_t>& counts,
                  core::RunArray<double>& probabilities, const core::RunArray<double>& previous,
                  double t, bool compare) {
    double largest = 0.0;
    core::in_slices(counts.size(), [&](size_t begin, size_t end) {
        largest = std::max(largest, probabilities_and_change(path, counts.data(),
                                                             probabilities.data(),
                                                             compare ? previous.data() : nullptr,
                                                             t, begin, end));
    });
    return largest;
}

}  // namespace

double probabilities_and_change(BulkPath path, const int32_t* counts, double* probabilities,
                                const double* previous, double t, size_t begin, size_t end) {
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return pass_avx512(counts, probabilities, previous, t, begin, end);
    if (path == BulkPath::avx2) return pass_avx2(counts, probabilities, previous, t, begin, end);
#endif
    (void)path;
    return pass_portable(counts, probabilities, previous, t, begin, end);
}

TableChanges probabilities_with_changes(Tallies& tallies, int32_t trial_count, bool compare,
                                        BulkPath path) {
    const double t = static_cast<double>(trial_count);
    TableChanges changes;
    changes.sums = table_pass(path, tallies.sum_counts, tallies.sum_probabilities,
                              tallies.previous_sum_probabilities, t, compare);
    changes.at_least = table_pass(path, tallies.at_least_counts, tallies.at_least_probabilities,
                                  tallies.previous_at_least_probabilities, t, compare);
    return changes;
}

}  // namespace tumbril::engine
