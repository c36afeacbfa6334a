// Result rows: the bar length from a probability and its table's smallest one, the row's
// bytes around the bar, and the direct row formatter against the layout walk, byte for byte
// on every kind of value.
#include "report/result_row.h"
#include "report/result_row_seam.h"
#include "report/results_files.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace tumbril::core;
using namespace tumbril::engine;
using namespace tumbril::report;

namespace {

struct BarCase {
    double probability, smallest;
    int32_t expected;
};

TEST(BarLength, RoundedThreeTimesTheRatio) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const BarCase cases[] = {
        {1.0 / 6.0, 1.0 / 6.0, 3},  // the least likely entry gets exactly three
        {1.0, 1.0 / 6.0, 18},
        {5.0 / 6.0, 1.0 / 6.0, 15},
        {35.0 / 36.0, 11.0 / 36.0, 10},  // 9.55
        {32.0 / 36.0, 11.0 / 36.0, 9},   // 8.73
        {27.0 / 36.0, 11.0 / 36.0, 7},   // 7.36
        {20.0 / 36.0, 11.0 / 36.0, 5},   // 5.45
        {15.0 / 16.0, 7.0 / 16.0, 6},    // 6.43
        {12.0 / 16.0, 7.0 / 16.0, 5},    // 5.14
        {0.5, 1.0, 2},                   // 1.5: halves away from zero
        {2.5, 3.0, 3},                   // 2.5 rounds up
        {0.1, 1.0, 0},                   // 0.3
        {0.0, 0.5, 0},
        {-0.0, DBL_MAX, 0},
        {nan, DBL_MAX, 0},
        {1.0, DBL_MAX, 0},
        {-1.0, 1.0, 0},                        // negative: no bar
        {666.5, 1.0, 2000},                    // 1999.5 rounds up to the cap
        {666.4, 1.0, 1999},                    // 1999.2
        {780.0 / 7776.0, 1.0 / 7776.0, 2000},  // 2340, capped
        {1.0, 1e-300, 2000},                   // beyond the 32-bit range: still the full bar
        {inf, 1.0, 2000},
    };
    for (const BarCase& c : cases)
        EXPECT_EQ(bar_length(c.probability, c.smallest), c.expected)
            << c.probability << " / " << c.smallest;
}

// The row through the layout walk.
std::string row(int32_t value, int32_t count, double probability, double smallest) {
    std::string text;
    render_result_row(text, value, count, probability, smallest);
    return text;
}

// The row as the results files get it.
std::string direct_row(int32_t value, int32_t count, double probability, double smallest) {
    char text[result_row_capacity];
    return std::string(text, format_result_row(text, value, count, probability, smallest));
}

double from_bits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(ResultRow, ColumnsOfAFullRow) {
    EXPECT_EQ(row(7, 6, 6.0 / 36.0, 1.0 / 36.0), blanks(20) + "7" + blanks(20) + "6" + blanks(17) +
                                                     "16.7" + blanks(19) + "% " +
                                                     std::string(18, 'x') + "\r\n");
}

// The percentage is the probability times 100, rounded with ties to even.
TEST(ResultRow, PercentagesTieToEven) {
    EXPECT_EQ(row(2, 1, 1.0 / 16.0, 1.0 / 16.0).substr(43, 20), blanks(17) + "6.2");
    EXPECT_EQ(row(4, 3, 3.0 / 16.0, 1.0 / 16.0).substr(43, 20), blanks(16) + "18.8");
    EXPECT_EQ(row(2, 15, 15.0 / 16.0, 7.0 / 16.0).substr(43, 20), blanks(16) + "93.8");
}

// Rows of runs without throws: no bar, the line ends with "%".
TEST(ResultRow, RowsWithoutABar) {
    EXPECT_EQ(row(3, 0, -0.0, DBL_MAX),
              blanks(20) + "3" + blanks(20) + "0" + blanks(18) + "0.0" + blanks(19) + "%\r\n");
    EXPECT_EQ(row(3, 0, std::nan(""), DBL_MAX),
              blanks(20) + "3" + blanks(20) + "0" + blanks(18) + "NaN" + blanks(19) + "%\r\n");
}

TEST(ResultRow, LongestBarIs2000) {
    std::string text = row(17, 780, 780.0 / 7776.0, 1.0 / 7776.0);
    ASSERT_EQ(text.size(), 2084u + 2);
    EXPECT_EQ(text.substr(0, 84),
              blanks(19) + "17" + blanks(18) + "780" + blanks(17) + "10.0" + blanks(19) + "% ");
    EXPECT_EQ(text.substr(84), std::string(2000, 'x') + "\r\n");
}

// Special and boundary values of the percentage: not a number, both zeros, infinities,
// negatives, ties at one decimal, values far beyond the field, the smallest doubles.
TEST(ResultRow, MatchesLayoutOnSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double probabilities[] = {std::nan(""),
                                    0.0,
                                    -0.0,
                                    1.0,
                                    1.0 / 6,
                                    1.0 / 16,
                                    3.0 / 16,
                                    0.0625,
                                    0.1275,
                                    0.00049999,
                                    0.0005,
                                    0.00051,
                                    -0.0001,
                                    -0.5,
                                    -1e300,
                                    inf,
                                    -inf,
                                    1e15,
                                    1e16,
                                    9.007199254740991e13,
                                    9.007199254740992e13,
                                    1e17,
                                    1e200,
                                    5e-324,
                                    -5e-324,
                                    2.2250738585072014e-308,
                                    0.999999999999,
                                    0.9995,
                                    0.99949999999999994};
    const double smallests[] = {1.0 / 36, 1.7976931348623157e308, 0.5, std::nan(""), -1.0};
    for (double p : probabilities)
        for (double m : smallests)
            EXPECT_EQ(direct_row(7, 11, p, m), row(7, 11, p, m)) << p << " " << m;
}

// Every bar length from none to the 2000 a row holds, and lengths the cap cuts down.
TEST(ResultRow, MatchesLayoutForEveryBarLength) {
    for (int bar = 0; bar <= 2010; ++bar) {
        const double p = bar / 3.0 * 0.001;
        EXPECT_EQ(direct_row(bar, bar, p, 0.001), row(bar, bar, p, 0.001)) << bar;
    }
}

// Extreme integers and random probabilities, including random bit patterns.
TEST(ResultRow, MatchesLayoutOnRandomValues) {
    std::mt19937_64 random(23);
    const int32_t integers[] = {0, 1, -1, 9, 10, 2147483647, -2147483647 - 1, 123456789};
    for (int c = 0; c < 20000; ++c) {
        const int32_t value = c < 64 ? integers[c % 8] : static_cast<int32_t>(random());
        const int32_t count = c < 64 ? integers[c / 8] : static_cast<int32_t>(random());
        double p = c % 4 == 0   ? from_bits(random())
                   : c % 4 == 1 ? static_cast<double>(random() % 100000) / 100000.0
                                : std::ldexp(static_cast<double>(random() >> 11), -53);
        double m = c % 3 == 0 ? 1.0 / 36 : std::ldexp(static_cast<double>(random() >> 11), -60);
        ASSERT_EQ(direct_row(value, count, p, m), row(value, count, p, m))
            << value << " " << count << " " << p << " " << m;
    }
}

}  // namespace
