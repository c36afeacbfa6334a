// Counting throws, and turning the counts into probabilities.
#include "engine/engine.h"

#include <cmath>
#include <limits>

void tally_throw(Tallies& tallies, const DiceThrow& dice) {
    int32_t n = dice.dice_count;
    if (n > 0) {
        int32_t highest = dice.faces[0];
        for (int32_t i = 1; i < n; ++i)
            if (dice.faces[i] > highest) highest = dice.faces[i];
        for (int32_t k = 1; k <= highest; ++k) ++tallies.at_least_counts[k - 1];
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += dice.faces[i];
    ++tallies.sum_counts[sum - tallies.dice_count];
}

double smallest_positive(const double* values, size_t count) {
    double smallest = std::numeric_limits<double>::infinity();
    bool kept = false;
    in_slices(count, [&](size_t begin, size_t end) {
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
    auto divide = [t](double* probabilities, const int32_t* counts, size_t count) {
        in_slices(count, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                probabilities[i] = static_cast<double>(counts[i]) / t;
        });
    };
    divide(tallies.sum_probabilities, tallies.sum_counts, tallies.sum_size);
    divide(tallies.at_least_probabilities, tallies.at_least_counts,
           static_cast<size_t>(tallies.face_count));
    return smallest_positive(tallies.sum_probabilities, tallies.sum_size);
}
