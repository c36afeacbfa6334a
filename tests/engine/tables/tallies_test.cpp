// Tallies and probabilities: the two count tables after whole enumerations, the empty and
// one-face corners, probabilities of runs without throws, and the smallest positive entry.
#include "engine/powers.h"
#include "engine_fixture.h"
#include "run/run.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts_seam.h"
#include "tables/tallies_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Tables for N dice with F faces, made as the program makes them.
struct OwnedTallies : EngineFixture {
    OwnedTallies(int32_t dice, int32_t faces) : EngineFixture(Mode::systematic, dice, faces) {}
    Tallies& t = tables.tallies;
    double at_least(size_t k) const { return tables.tallies.at_least_probabilities[k]; }
    double sums(size_t s) const { return tables.tallies.sum_probabilities[s]; }
};

// Tallies every combination of N dice with F faces, as systematic mode does.
void tally_all_combinations(OwnedTallies& o, int32_t faces) {
    const std::span<int32_t> d = o.dice();
    const int32_t count = integer_power(faces, static_cast<int32_t>(d.size()));
    for (int32_t t = 1; t <= count; ++t) {
        next_combination(d, faces, t);
        tally_throw(o.t, d);
    }
}

TEST(Tallies, OneDieWithSixFaces) {
    OwnedTallies o(1, 6);
    tally_all_combinations(o, 6);
    EXPECT_EQ(o.at_least_counts(), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(o.sum_counts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1}));
    const double smallest = compute_probabilities(o.t, 6);
    for (double p : o.sum_probabilities()) EXPECT_EQ(p, 1.0 / 6.0);
    EXPECT_EQ(smallest, 1.0 / 6.0);
    EXPECT_EQ(o.at_least(0), 1.0);
    EXPECT_EQ(o.at_least(4), 2.0 / 6.0);  // one division, not a product with 1/6
}

// Each probability is count / throws in one division. A product with 1 / throws differs in
// the last bit for some counts, and the row shows it: 59 of 2000 is 2.9 as a division
// (2.9499999999999997 %), 3.0 as the product.
TEST(Tallies, EachProbabilityIsOneDivision) {
    ASSERT_NE(59.0 / 2000.0, 59.0 * (1.0 / 2000.0));  // the fixture can tell them apart
    for (int32_t throws : {7, 2000, 36, 49999}) {
        OwnedTallies o(1, 2000);
        // At-least count i for face value i + 1, as counts by highest die.
        const std::span<int32_t> highest = o.t.highest_die_counts.span();
        for (int32_t i = 0; i < 2000; ++i) {
            highest[static_cast<size_t>(i)] = i;
            o.t.sum_counts[static_cast<size_t>(i)] = 2000 - i;
        }
        at_least_to_highest(highest);
        compute_probabilities(o.t, throws);
        int differs_from_product = 0;
        for (int32_t i = 0; i < 2000; ++i) {
            const double t = throws;
            EXPECT_EQ(o.at_least(static_cast<size_t>(i)), i / t) << i << " of " << throws;
            EXPECT_EQ(o.sums(static_cast<size_t>(i)), (2000 - i) / t) << i << " of " << throws;
            differs_from_product += i / t != i * (1.0 / t);
        }
        if (throws == 7 || throws == 2000) {
            EXPECT_GT(differs_from_product, 0) << throws;
        }
    }
}

TEST(Tallies, TwoDiceWithSixFaces) {
    OwnedTallies o(2, 6);
    tally_all_combinations(o, 6);
    EXPECT_EQ(o.at_least_counts(), (std::vector<int32_t>{36, 35, 32, 27, 20, 11}));
    EXPECT_EQ(o.sum_counts(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(compute_probabilities(o.t, 36), 1.0 / 36.0);
    EXPECT_EQ(o.at_least(0), 1.0);
    EXPECT_EQ(o.sums(5), 6.0 / 36.0);
}

// One face: a single entry in each table, probability 1.
TEST(Tallies, OneFace) {
    OwnedTallies o(4, 1);
    tally_all_combinations(o, 1);
    EXPECT_EQ(o.at_least_counts(), (std::vector<int32_t>{1}));
    EXPECT_EQ(o.sum_counts(), (std::vector<int32_t>{1}));
    EXPECT_EQ(compute_probabilities(o.t, 1), 1.0);
    EXPECT_EQ(o.at_least(0), 1.0);
}

// No dice: every throw has the sum 0 and no highest die.
TEST(Tallies, NoDice) {
    OwnedTallies o(0, 3);
    for (int i = 0; i < 5; ++i) tally_throw(o.t, o.dice());
    EXPECT_EQ(o.at_least_counts(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(o.sum_counts(), (std::vector<int32_t>{5}));
    EXPECT_EQ(compute_probabilities(o.t, 5), 1.0);
    EXPECT_EQ(o.sums(0), 1.0);
    for (double p : o.at_least_probabilities()) EXPECT_EQ(p, 0.0);
}

// A negative number of throws: every probability is a zero with its sign bit set.
TEST(Tallies, NegativeTrialCountGivesNegativeZeros) {
    OwnedTallies o(2, 3);
    EXPECT_EQ(compute_probabilities(o.t, -5), DBL_MAX);
    for (double p : o.sum_probabilities()) EXPECT_TRUE(p == 0.0 && std::signbit(p));
    for (double p : o.at_least_probabilities()) EXPECT_TRUE(p == 0.0 && std::signbit(p));
}

TEST(Tallies, ZeroTrialCountGivesNotANumber) {
    OwnedTallies o(2, 3);
    EXPECT_EQ(compute_probabilities(o.t, 0), DBL_MAX);
    for (double p : o.sum_probabilities()) EXPECT_TRUE(std::isnan(p));
    for (double p : o.at_least_probabilities()) EXPECT_TRUE(std::isnan(p));
}

// Counts are never cleared: probabilities divide all throws so far by the last throw number.
TEST(Tallies, CountsAccumulateOverRuns) {
    OwnedTallies o(1, 2);
    o.dice()[0] = 1;
    tally_throw(o.t, o.dice());
    compute_probabilities(o.t, 1);
    o.dice()[0] = 2;
    tally_throw(o.t, o.dice());
    tally_throw(o.t, o.dice());
    EXPECT_EQ(compute_probabilities(o.t, 3), 1.0 / 3.0);
    EXPECT_EQ(o.at_least_counts(), (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(o.sums(1), 2.0 / 3.0);
}

TEST(SmallestPositive, PassesOverZerosNegativesAndNotANumber) {
    const double nan = std::nan("");
    const double mixed[] = {0.0, -1.0, nan, 0.5, -0.0, 0.25, 0.75};
    EXPECT_EQ(smallest_positive(mixed), 0.25);
    const double none[] = {0.0, -0.0, nan, -3.0};
    EXPECT_EQ(smallest_positive(none), DBL_MAX);
    EXPECT_EQ(smallest_positive({}), DBL_MAX);
    const double tiny[] = {1.0 / 2147483647.0};
    EXPECT_EQ(smallest_positive(tiny), 1.0 / 2147483647.0);
}

// The plain path: the highest die and the sum, counted literally.
void literal_tally(std::vector<int32_t>& at_least, std::vector<int32_t>& sums,
                   const std::vector<int32_t>& faces, int32_t dice) {
    int32_t highest = 0, sum = 0;
    for (int32_t f : faces) {
        highest = std::max(highest, f);
        sum += f;
    }
    for (int32_t k = 1; k <= highest; ++k) ++at_least[static_cast<size_t>(k - 1)];
    ++sums[static_cast<size_t>(sum - dice)];
}

// Whatever shape tally_throw takes for speed, it must count what the literal tally counts.
TEST(Tallies, MatchesTheLiteralTallyOnRandomThrows) {
    std::mt19937 generator(20240611);
    const int32_t shapes[][2] = {{1, 6}, {2, 6}, {3, 2}, {7, 5}, {16, 3}, {33, 8}, {5, 1000}};
    for (const auto& shape : shapes) {
        const int32_t dice = shape[0], faces = shape[1];
        OwnedTallies o(dice, faces);
        std::vector<int32_t> at_least(o.t.highest_die_counts.size()), sums(o.t.sum_counts.size());
        std::uniform_int_distribution<int32_t> face(1, faces);
        std::vector<int32_t> values(static_cast<size_t>(dice));
        const std::span<const int32_t> d = values;
        for (int t = 0; t < 3000; ++t) {
            for (int32_t& v : values) v = face(generator);
            // Now and then a throw at the extremes: all ones, all highest.
            if (t % 97 == 0) std::fill(values.begin(), values.end(), faces);
            if (t % 89 == 0) std::fill(values.begin(), values.end(), 1);
            tally_throw(o.t, d);
            literal_tally(at_least, sums, values, dice);
        }
        EXPECT_EQ(o.at_least_counts(), at_least) << dice << "d" << faces;
        EXPECT_EQ(o.sum_counts(), sums) << dice << "d" << faces;
    }
}

}  // namespace
