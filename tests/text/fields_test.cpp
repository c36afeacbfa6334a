// Field renderers: each field fills exactly its width, numbers too wide become asterisks.
#include "text/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tumbril::text;

namespace {

// Starts from an empty string, so the returned text is the field alone and each comparison checks
// its width along with its characters.
std::string text_field(int width, std::string_view text) {
    std::string out;
    render_text_field(out, width, text);
    return out;
}
std::string integer_field(int width, int32_t v) {
    std::string out;
    render_integer_field(out, width, v);
    return out;
}
std::string fixed_field(int width, int digits, double v) {
    std::string out;
    render_fixed_field(out, width, digits, v);
    return out;
}

TEST(TextField, RightAlignsShortTextAndCutsLongText) {
    // The text has 14 characters for 13 columns: the cut keeps the leading ones and drops the
    // final blank.
    EXPECT_EQ(text_field(13, ">> Iterazione "), ">> Iterazione");
    EXPECT_EQ(text_field(10, "Error = "), "  Error = ");
    // 43 characters in 44 columns leave one blank in front; the text's own trailing blank is kept.
    EXPECT_EQ(text_field(44, "Dimmi quanti lanci devo fare (0 = auto) >> "),
              " Dimmi quanti lanci devo fare (0 = auto) >> ");
    // The accented letter is the single byte E0, so the word counts as 11 columns and gets 9
    // blanks.
    EXPECT_EQ(text_field(20, "Probabilit\xE0"), "         Probabilit\xE0");
    // An empty text still fills its whole width.
    EXPECT_EQ(text_field(3, ""), "   ");
}

struct IntegerCase {
    int width;
    int32_t value;
    const char* expected;
};

TEST(IntegerField, TableOfCases) {
    // The sign takes a column: -9999 just fits five, -10000 needs six. INT32_MIN needs eleven, and
    // its magnitude does not fit an int32_t, so widths 10, 11 and 20 test both the limit and the
    // digits.
    const IntegerCase cases[] = {
        {5, 0, "    0"},
        {5, -5, "   -5"},
        {5, 99999, "99999"},
        {5, 100000, "*****"},
        {5, -9999, "-9999"},
        {5, -10000, "*****"},
        {3, 999, "999"},
        {3, 1000, "***"},
        {3, 1, "  1"},
        {20, INT32_MIN, "         -2147483648"},
        {20, INT32_MAX, "          2147483647"},
        {11, INT32_MIN, "-2147483648"},
        {10, INT32_MIN, "**********"},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(integer_field(c.width, c.value), c.expected) << c.width << " " << c.value;
}

// `digits` counts the places after the point; `width` covers the sign, the point and all digits.
struct FixedCase {
    int width;
    int digits;
    double value;
    const char* expected;
};

TEST(FixedField, TableOfCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding comes before the width check: 0.999999999 at eight places becomes 1.00000000, ten
    // characters whose leading 1 cannot be dropped. Infinities use the long word if it fits with
    // its sign, then the short one, then asterisks. A negative value rounded to zero keeps its
    // sign, but negative zero itself prints none. Near 1.2e17 doubles lie 16 apart, so the literal
    // ending in 678 is stored, and printed, as 680.
    const FixedCase cases[] = {
        // The progress line's error field: no room for the leading zero.
        {9, 8, 0.00001234, ".00001234"},
        {9, 8, 0.0, ".00000000"},
        {9, 8, 0.5, ".50000000"},
        {9, 8, 0.999999999, "*********"},
        {9, 8, 1.0, "*********"},
        {9, 8, inf, " Infinity"},
        {9, 8, -inf, "-Infinity"},
        {8, 8, -inf, "    -Inf"},
        {3, 1, inf, "Inf"},
        {3, 1, -inf, "***"},
        {2, 1, inf, "**"},
        {9, 8, nan, "      NaN"},
        {2, 1, nan, "**"},
        {9, 8, 0.0000329, ".00003290"},
        // Percentages: ties go to the even digit on the double's exact value.
        {20, 1, 6.25, "                 6.2"},
        {20, 1, 12.75, "                12.8"},
        {20, 1, 0.0, "                 0.0"},
        {20, 1, -0.0, "                 0.0"},
        {20, 1, 100.0, "               100.0"},
        {20, 1, 100.0 / 6.0, "                16.7"},
        {20, 1, 0.05, "                 0.1"},
        {20, 1, -0.01, "                -0.0"},
        {20, 1, 18.75, "                18.8"},
        {20, 1, nan, "                 NaN"},
        {5, 2, 0.125, " 0.12"},
        {4, 2, 0.125, "0.12"},
        {3, 2, 0.125, ".12"},
        {2, 2, 0.125, "**"},
        // A negative value that fits: the sign takes the lone zero's place, never the field.
        {4, 1, -0.5, "-0.5"},
        {3, 1, -0.5, "-.5"},
        {2, 1, -0.5, "**"},
        {5, 1, -12.25, "-12.2"},
        {4, 1, -12.25, "****"},
        {20, 1, 1e18, "********************"},  // 21 characters needed
        {20, 1, 123456789012345678.0, "123456789012345680.0"},
        {20, 1, 1e300, "********************"},
        {20, 1, 4.9e-324, "                 0.0"},
    };
    // The cases share one expectation, so the message names the inputs of the one that failed.
    for (const FixedCase& c : cases)
        EXPECT_EQ(fixed_field(c.width, c.digits, c.value), c.expected)
            << c.width << " " << c.digits << " " << c.value;
}

}  // namespace
