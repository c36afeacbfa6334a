// Systematic mode's counting: the wrapping power, the enumeration order and the echo line.
#include "systematic/combinations.h"
#include "captured_output.h"
#include "engine/powers.h"
#include "engine/settings.h"
#include "run/run.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"
#include "systematic/all_combinations.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"
#include "tables/tallies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// The plain path: repeated wrapping multiplication.
int32_t power_by_repeated_products(int32_t base, int32_t exponent) {
    uint32_t result = 1;
    for (int32_t i = 0; i < exponent; ++i) result *= static_cast<uint32_t>(base);
    return static_cast<int32_t>(result);
}

struct PowerCase {
    int32_t base, exponent, expected;
};

TEST(IntegerPower, ExactPowersAndWrapping) {
    const PowerCase cases[] = {
        {6, 0, 1},
        {1, 0, 1},
        {1, 2147483647, 1},
        {6, 1, 6},
        {2147483647, 1, 2147483647},
        {6, 2, 36},
        {6, 5, 7776},
        {3, 2, 9},
        {2, 30, 1073741824},
        {3, 19, 1162261467},
        {7, 11, 1977326743},
        {46340, 2, 2147395600},
        {10, 9, 1000000000},
        {1290, 3, 2146689000},
        {2, 31, INT32_MIN},
        {2, 32, 0},  // wrapped
        {6, 13, static_cast<int32_t>(13060694016ull & 0xFFFFFFFFull)},
    };
    for (const PowerCase& c : cases)
        EXPECT_EQ(integer_power(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
}

// Square and multiply against the plain products on a grid of bases and exponents.
TEST(IntegerPower, MatchesRepeatedProducts) {
    for (int32_t base = 1; base <= 60; ++base)
        for (int32_t exponent = 0; exponent <= 70; ++exponent)
            ASSERT_EQ(integer_power(base, exponent), power_by_repeated_products(base, exponent))
                << base << "^" << exponent;
}

std::vector<std::vector<int32_t>> all_combinations(int32_t dice, int32_t faces) {
    std::vector<int32_t> values(static_cast<size_t>(dice) + 1, -7);
    const std::span<int32_t> d(values.data(), static_cast<size_t>(dice));
    std::vector<std::vector<int32_t>> seen;
    const int32_t count = integer_power(faces, dice);
    for (int32_t t = 1; t <= count; ++t) {
        next_combination(d, faces, t);
        seen.emplace_back(values.begin(), values.begin() + dice);
        EXPECT_EQ(values[static_cast<size_t>(dice)], -7) << "wrote past the last die";
    }
    return seen;
}

// Die 1 moves fastest, die N slowest.
TEST(NextCombination, TwoDiceWithThreeFacesInOrder) {
    EXPECT_EQ(all_combinations(2, 3),
              (std::vector<std::vector<int32_t>>{
                  {1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}));
}

// Combination t is the digits of t - 1 in base F, plus one, die 1 the lowest digit.
TEST(NextCombination, EveryCombinationIsItsNumberInBaseF) {
    const int32_t shapes[][2] = {{1, 6}, {3, 4}, {4, 3}, {5, 2}, {2, 10}, {6, 1}, {1, 1}};
    for (const auto& shape : shapes) {
        const int32_t dice = shape[0], faces = shape[1];
        auto combos = all_combinations(dice, faces);
        for (size_t t = 0; t < combos.size(); ++t) {
            size_t rest = t;
            for (int32_t i = 0; i < dice; ++i) {
                ASSERT_EQ(combos[t][static_cast<size_t>(i)],
                          static_cast<int32_t>(rest % static_cast<size_t>(faces)) + 1)
                    << dice << "d" << faces << " combination " << t + 1 << " die " << i + 1;
                rest /= static_cast<size_t>(faces);
            }
        }
    }
}

// The first combination resets whatever the throw held before.
TEST(NextCombination, FirstCombinationSetsEveryDieToOne) {
    std::vector<int32_t> values = {9, 0, -4};
    next_combination(values, 5, 1);
    EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 1}));
}

// With no dice there is one combination, the empty one: the power is 1, and making it
// touches nothing, however often it is asked for.
TEST(NextCombination, NoDiceIsOneEmptyCombination) {
    EXPECT_EQ(integer_power(6, 0), 1);
    int32_t guard = -7;
    const std::span<int32_t> none(&guard, 0);
    for (int32_t trial : {1, 2, 3}) {
        next_combination(none, 6, trial);
        EXPECT_EQ(guard, -7) << trial;
    }
    EXPECT_EQ(odometer_step(none, 6), 0) << "every die (there is none) was at F";
}

// The odometer reports which die it raised, and the wrap of every die.
TEST(NextCombination, OdometerStepNamesTheDieItRaised) {
    std::vector<int32_t> dice = {3, 3, 1, 2};
    EXPECT_EQ(odometer_step(dice, 3), 2);
    EXPECT_EQ(dice, (std::vector<int32_t>{1, 1, 2, 2}));
    EXPECT_EQ(odometer_step(dice, 3), 0);
    EXPECT_EQ(dice, (std::vector<int32_t>{2, 1, 2, 2}));
    std::vector<int32_t> last = {3, 3};
    EXPECT_EQ(odometer_step(last, 3), 2);
    EXPECT_EQ(last, (std::vector<int32_t>{1, 1}));
}

// Exact powers up to a limit, for the domain checks: one past the limit once above it.
TEST(IntegerPower, PowerUpToALimitIsExactOrOnePastIt) {
    constexpr int64_t most = 2147483647;
    EXPECT_EQ(power_up_to(6, 0, most), 1);
    EXPECT_EQ(power_up_to(1, 2000000000, most), 1);
    EXPECT_EQ(power_up_to(0, 5, most), 0);
    EXPECT_EQ(power_up_to(2, 30, most), 1073741824);
    EXPECT_EQ(power_up_to(2, 31, most), most + 1);
    EXPECT_EQ(power_up_to(46341, 2, most), most + 1);  // 2147488281
    EXPECT_EQ(power_up_to(46340, 2, most), 2147395600);
    EXPECT_EQ(power_up_to(7, 11, most), 1977326743);
    EXPECT_EQ(power_up_to(2147483647, 2147483647, most), most + 1);
    EXPECT_EQ(power_up_to(6, 7, 279936), 279936);
    EXPECT_EQ(power_up_to(6, 7, 279935), 279936);
}

// The echo as the console would receive it.
std::string echo_of(std::vector<int32_t> faces) {
    CapturedOutput console;
    echo_combination(console.out, faces);
    return console.take();
}

TEST(EchoCombination, OneLinePerThrowFourColumnsPerDie) {
    EXPECT_EQ(echo_of({1, 12, 3}), "   1  12   3\r\n");
    EXPECT_EQ(echo_of({6}), "   6\r\n");
    EXPECT_EQ(echo_of({999, 1000, 2147483647}), " 999 *** ***\r\n");
    EXPECT_EQ(echo_of({}), "\r\n");
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += "   1";
    EXPECT_EQ(echo_of(std::vector<int32_t>(1001, 1)), thousand + "\r\n   1\r\n");
}

}  // namespace
