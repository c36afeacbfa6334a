// Counting throws, and turning the counts into probabilities.
#include "engine/tallies.h"

#include "core/interrupts.h"

#include <limits>

namespace tumbril::engine {

void tally_throw(Tallies& tallies, std::span<const int32_t> dice) {
    if (!dice.empty()) {
        int32_t highest = dice[0];
        for (int32_t face : dice) highest = face > highest ? face : highest;
        for (int32_t k = 1; k <= highest; ++k)
            ++tallies.at_least_counts[static_cast<size_t>(k - 1)];
    }
    int32_t sum = 0;
    for (int32_t face : dice) sum += face;
    // The sum table starts at the smallest sum, every die at 1.
    ++tallies.sum_counts[static_cast<size_t>(sum - static_cast<int32_t>(dice.size()))];
}

double smallest_positive(std::span<const double> values) {
    double smallest = std::numeric_limits<double>::infinity();
    bool kept = false;
    core::in_slices(values.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (values[i] > 0.0 && values[i] < smallest) {  // zero, negative, NaN fail the test
                smallest = values[i];
                kept = true;
            }
        }
    });
    return kept ? smallest : std::numeric_limits<double>::max();
}

double compute_probabilities(Tallies& tallies, int32_t trial_count) {
    const double t = static_cast<double>(trial_count);
    // One division each, never a product with 1 / t: the last bit shows in the rows.
    auto divide = [t](core::RunArray<double>& probabilities,
                      const core::RunArray<int32_t>& counts) {
        core::in_slices(counts.size(), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                probabilities[i] = static_cast<double>(counts[i]) / t;
        });
    };
    divide(tallies.sum_probabilities, tallies.sum_counts);
    divide(tallies.at_least_probabilities, tallies.at_least_counts);
    return smallest_positive(tallies.sum_probabilities.span());
}

}  // namespace tumbril::engine
