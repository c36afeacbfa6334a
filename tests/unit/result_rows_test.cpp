// Result rows: the bar length from a probability and its table's smallest one, and the row's
// bytes around the bar.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

struct BarCase {
    double probability, smallest;
    int32_t expected;
};

TEST(BarLength, RoundedThreeTimesTheRatio) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const BarCase cases[] = {
        {1.0 / 6.0, 1.0 / 6.0, 3},          // the least likely entry gets exactly three
        {1.0, 1.0 / 6.0, 18},
        {5.0 / 6.0, 1.0 / 6.0, 15},
        {35.0 / 36.0, 11.0 / 36.0, 10},     // 9.55
        {32.0 / 36.0, 11.0 / 36.0, 9},      // 8.73
        {27.0 / 36.0, 11.0 / 36.0, 7},      // 7.36
        {20.0 / 36.0, 11.0 / 36.0, 5},      // 5.45
        {15.0 / 16.0, 7.0 / 16.0, 6},       // 6.43
        {12.0 / 16.0, 7.0 / 16.0, 5},       // 5.14
        {0.5, 1.0, 2},                      // 1.5: halves away from zero
        {2.5, 3.0, 3},                      // 2.5 rounds up
        {0.1, 1.0, 0},                      // 0.3
        {0.0, 0.5, 0},
        {-0.0, DBL_MAX, 0},
        {nan, DBL_MAX, 0},
        {1.0, DBL_MAX, 0},
        {-1.0, 1.0, 0},                     // negative: no bar
        {666.5, 1.0, 2000},                 // 1999.5 rounds up to the cap
        {666.4, 1.0, 1999},                 // 1999.2
        {780.0 / 7776.0, 1.0 / 7776.0, 2000},  // 2340, capped
        {1.0, 1e-300, 2000},                // beyond the 32-bit range: still the full bar
        {inf, 1.0, 2000},
    };
    for (const BarCase& c : cases)
        EXPECT_EQ(bar_length(c.probability, c.smallest), c.expected)
            << c.probability << " / " << c.smallest;
}

std::string row(int32_t value, int32_t count, double probability, double smallest) {
    std::string text;
    render_result_row(text, value, count, probability, smallest);
    return text;
}

std::string blanks(size_t n) { return std::string(n, ' '); }

TEST(ResultRow, ColumnsOfAFullRow) {
    EXPECT_EQ(row(7, 6, 6.0 / 36.0, 1.0 / 36.0),
              blanks(20) + "7" + blanks(20) + "6" + blanks(17) + "16.7" + blanks(19) + "% " +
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
    EXPECT_EQ(text.substr(0, 84), blanks(19) + "17" + blanks(18) + "780" + blanks(17) + "10.0" +
                                      blanks(19) + "% ");
    EXPECT_EQ(text.substr(84), std::string(2000, 'x') + "\r\n");
}

}  // namespace
