// The literal tally and division.
#include "tables/tallies_seam.h"

#include "tables/tallies.h"

namespace tumbril::engine {

void tally_throw(Tallies& tallies, std::span<const int32_t> dice) {
    if (!dice.empty()) {
        int32_t highest = dice[0];
        for (int32_t face : dice) highest = face > highest ? face : highest;
        ++tallies.highest_die_counts.of(highest);
    }
    int32_t sum = 0;
    for (int32_t face : dice) sum += face;
    // The sum table starts at the smallest sum, every die at 1.
    ++tallies.sum_counts[static_cast<size_t>(sum - static_cast<int32_t>(dice.size()))];
}

double compute_probabilities(Tallies& tallies, int32_t trial_count) {
    const double t = static_cast<double>(trial_count);
    // One division each, never a product with 1 / t: the last bit shows in the rows.
    for (size_t s = 0; s < tallies.sum_counts.size(); ++s)
        tallies.sum_probabilities[s] = static_cast<double>(tallies.sum_counts[s]) / t;
    const std::span<const int32_t> highest = tallies.highest_die_counts.counts();
    int32_t at_least = 0;
    for (size_t k = highest.size(); k-- > 0;) {
        at_least += highest[k];
        tallies.at_least_probabilities[k] = static_cast<double>(at_least) / t;
    }
    return smallest_positive(tallies.sum_probabilities.span());
}

}  // namespace tumbril::engine
