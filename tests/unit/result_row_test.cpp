// The direct row formatter against the layout walk: byte for byte on every kind of value.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string direct_row(int32_t value, int32_t count, double probability, double smallest) {
    char row[result_row_capacity];
    return std::string(row, format_result_row(row, value, count, probability, smallest));
}

std::string layout_row(int32_t value, int32_t count, double probability, double smallest) {
    std::string row;
    render_result_row(row, value, count, probability, smallest);
    return row;
}

double from_bits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

}  // namespace

// Special and boundary values of the percentage: not a number, both zeros, infinities,
// negatives, ties at one decimal, values far beyond the field, the smallest doubles.
TEST(ResultRow, MatchesLayoutOnSpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    const double probabilities[] = {
        std::nan(""), 0.0, -0.0, 1.0, 1.0 / 6, 1.0 / 16, 3.0 / 16, 0.0625, 0.1275, 0.00049999,
        0.0005, 0.00051, -0.0001, -0.5, -1e300, inf, -inf, 1e15, 1e16, 9.007199254740991e13,
        9.007199254740992e13, 1e17, 1e200, 5e-324, -5e-324, 2.2250738585072014e-308,
        0.999999999999, 0.9995, 0.99949999999999994};
    const double smallests[] = {1.0 / 36, 1.7976931348623157e308, 0.5, std::nan(""), -1.0};
    for (double p : probabilities)
        for (double m : smallests)
            EXPECT_EQ(direct_row(7, 11, p, m), layout_row(7, 11, p, m)) << p << " " << m;
}

// Every bar length from none to the 2000 a row holds, and lengths the cap cuts down.
TEST(ResultRow, MatchesLayoutForEveryBarLength) {
    for (int bar = 0; bar <= 2010; ++bar) {
        const double p = bar / 3.0 * 0.001;
        EXPECT_EQ(direct_row(bar, bar, p, 0.001), layout_row(bar, bar, p, 0.001)) << bar;
    }
}

// Extreme integers and random probabilities, including random bit patterns.
TEST(ResultRow, MatchesLayoutOnRandomValues) {
    std::mt19937_64 random(23);
    const int32_t integers[] = {0, 1, -1, 9, 10, 2147483647, -2147483647 - 1, 123456789};
    for (int c = 0; c < 20000; ++c) {
        const int32_t value = c < 64 ? integers[c % 8] : static_cast<int32_t>(random());
        const int32_t count = c < 64 ? integers[c / 8] : static_cast<int32_t>(random());
        double p = c % 4 == 0 ? from_bits(random())
                   : c % 4 == 1 ? static_cast<double>(random() % 100000) / 100000.0
                                : std::ldexp(static_cast<double>(random() >> 11), -53);
        double m = c % 3 == 0 ? 1.0 / 36 : std::ldexp(static_cast<double>(random() >> 11), -60);
        ASSERT_EQ(direct_row(value, count, p, m), layout_row(value, count, p, m))
            << value << " " << count << " " << p << " " << m;
    }
}
