// The text of the share line: the whole percent done and the time left at the pace so far,
// in seconds, minutes or hours, fitted to the terminal's width. What reaches the terminal, and
// when, is the terminal suite's.
#include "core/share_line.h"
#include "core/share_line_seam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tumbril::core;

namespace {

struct TextCase {
    double share;
    double elapsed_seconds;
    const char* text;
};

TEST(ShareLine, TextHoldsThePercentDoneAndTheTimeLeft) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TextCase cases[] = {
        {0.5, 12.0, "  50% dei lanci, 12 s alla fine"},
        {0.25, 4.0, "  25% dei lanci, 12 s alla fine"},   // three times as long again
        {0.37, 3.7, "  37% dei lanci, 7 s alla fine"},    // 6.3 s rounds up
        {0.999, 9.99, "  99% dei lanci, 1 s alla fine"},  // the percent is never rounded up
        {1.0, 5.0, " 100% dei lanci, 0 s alla fine"},
        {0.07, 1.0, "   7% dei lanci, 14 s alla fine"},
        {0.5, 59.0, "  50% dei lanci, 59 s alla fine"},
        {0.5, 59.5, "  50% dei lanci, 1 min 00 s alla fine"},
        {0.25, 81.25, "  25% dei lanci, 4 min 04 s alla fine"},  // 243.75 s
        {0.5, 3599.0, "  50% dei lanci, 59 min 59 s alla fine"},
        {0.5, 3600.0, "  50% dei lanci, 1 h 00 min alla fine"},
        {0.01, 100.0, "   1% dei lanci, 2 h 45 min alla fine"},
        {0.0, 30.0, "   0% dei lanci"},      // no pace yet
        {1e-12, 1000.0, "   0% dei lanci"},  // no time worth telling
        {-0.5, 3.0, "   0% dei lanci"},
        {nan, 3.0, "   0% dei lanci"},
        {1.5, 3.0, " 100% dei lanci, 0 s alla fine"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(std::string(share_line_text(c.share, c.elapsed_seconds, 80).view()), c.text)
            << c.share << " after " << c.elapsed_seconds << " s";
}

struct WidthCase {
    int columns;
    const char* text;
};

// At most columns - 1 columns, never the last one: the time left goes first, then the words,
// and where not even the percent fits, nothing. A terminal that does not tell its width (0)
// gets the whole text.
TEST(ShareLine, TextFitsTheTerminalsWidthShorterFormsFirst) {
    const std::string whole = "  37% dei lanci, 7 s alla fine";  // 30 columns
    const WidthCase cases[] = {
        {1, ""},
        {2, ""},
        {5, ""},
        {6, "  37%"},
        {15, "  37%"},
        {16, "  37% dei lanci"},
        {30, "  37% dei lanci"},
        {31, whole.c_str()},
        {80, whole.c_str()},
        {0, whole.c_str()},
    };
    for (const WidthCase& c : cases)
        EXPECT_EQ(std::string(share_line_text(0.37, 3.7, c.columns).view()), c.text)
            << c.columns << " columns";
    // A longer time left moves the boundary with it.
    EXPECT_EQ(std::string(share_line_text(0.25, 81.25, 38).view()),
              "  25% dei lanci, 4 min 04 s alla fine");
    EXPECT_EQ(std::string(share_line_text(0.25, 81.25, 37).view()), "  25% dei lanci");
    // With no time to tell, the share is the whole text.
    EXPECT_EQ(std::string(share_line_text(0.0, 30.0, 16).view()), "   0% dei lanci");
    EXPECT_EQ(std::string(share_line_text(0.0, 30.0, 15).view()), "   0%");
}

}  // namespace
