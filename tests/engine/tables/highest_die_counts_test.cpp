// The two forms of the counts: counts by highest die and at-least counts, their suffix sums.
#include "tables/highest_die_counts.h"
#include "tables/highest_die_counts_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Differences and suffix sums undo each other, and a table of zeros stays untouched.
TEST(HighestDieCounts, ConversionsUndoEachOther) {
    std::mt19937 random(3);
    for (int32_t f : {1, 2, 3, 6, 1000}) {
        std::vector<int32_t> by_highest(static_cast<size_t>(f));
        for (int32_t& c : by_highest)
            c = static_cast<int32_t>(random() % 1000) * (random() % 3 != 0);
        std::vector<int32_t> table = by_highest;
        highest_to_at_least(table);
        int64_t total = 0;
        for (int32_t c : by_highest) total += c;
        EXPECT_EQ(table[0], total);
        at_least_to_highest(table);
        EXPECT_EQ(table, by_highest);
    }
}

}  // namespace
