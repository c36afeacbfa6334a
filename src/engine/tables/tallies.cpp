// The smallest probability above zero of a table.
#include "tables/tallies.h"

#include "core/interrupts.h"

#include <limits>

namespace tumbril::engine {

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

}  // namespace tumbril::engine
