// The layout walk: values fill fields in order, groups repeat, a layout used up with values left
// starts a new line at its restart group, and skips leave no trace at the end of a line.
#include "text/render_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::text;

namespace {

std::string render(const LineLayout& layout, const std::vector<FieldValue>& values,
                   bool stay_on_line = false) {
    std::string text;
    render_lines(text, layout, values, stay_on_line);
    return text;
}

std::vector<FieldValue> integers(int count, int32_t v) {
    return std::vector<FieldValue>(static_cast<size_t>(count), integer_value(v));
}

std::string blanks(size_t n) { return std::string(n, ' '); }

std::string repeated(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

constexpr LayoutElement text(int width, int repeat = 1) {
    return {ElementKind::text, width, 0, repeat, nullptr, 0};
}
constexpr LayoutElement integer(int width, int repeat = 1) {
    return {ElementKind::integer, width, 0, repeat, nullptr, 0};
}
constexpr LayoutElement skip(int n) { return {ElementKind::skip, n, 0, 1, nullptr, 0}; }
template <size_t N>
constexpr LayoutElement group(int repeat, const LayoutElement (&members)[N]) {
    return {ElementKind::group, 0, 0, repeat, members, static_cast<int>(N)};
}
template <size_t N>
constexpr LineLayout layout_of(const LayoutElement (&elements)[N]) {
    return {elements, static_cast<int>(N)};
}

// ---- The program's layouts ----------------------------------------------------------------

TEST(ProgramLayouts, PromptStaysOnItsLineEndingInColumn44) {
    EXPECT_EQ(render(prompt_layout, {text_value("Quanti dadi devo lanciare >> ")}, true),
              "               Quanti dadi devo lanciare >> ");
    EXPECT_EQ(
        render(prompt_layout, {text_value("Dimmi quanti lanci devo fare (0 = auto) >> ")}, true),
        " Dimmi quanti lanci devo fare (0 = auto) >> ");
}

// Four headings fill 80 columns; the fifth and sixth fields leave nothing behind.
TEST(ProgramLayouts, HeaderEndsAfterColumn80) {
    EXPECT_EQ(render(header_layout, {text_value("Somma"), text_value("Casi ottenuti"),
                                     text_value("Probabilit\xE0"), text_value("Punteggio")}),
              "               Somma       Casi ottenuti         Probabilit\xE0           "
              "Punteggio\r\n");
}

// A layout without a group at its top level starts again at its first element.
TEST(ProgramLayouts, HeaderWithSevenValuesStartsASecondLineAtItsFirstField) {
    std::vector<FieldValue> values(7, text_value("ab"));
    EXPECT_EQ(render(header_layout, values),
              repeated("                  ab", 6) + "\r\n                  ab\r\n");
}

TEST(ProgramLayouts, EchoHasFourColumnsPerDieAndAThousandDicePerLine) {
    EXPECT_EQ(render(echo_layout, {integer_value(1), integer_value(2), integer_value(3)}),
              "   1   2   3\r\n");
    EXPECT_EQ(render(echo_layout, {integer_value(1), integer_value(12), integer_value(3)}),
              "   1  12   3\r\n");
    EXPECT_EQ(render(echo_layout, {integer_value(999), integer_value(1000)}), " 999 ***\r\n");
    EXPECT_EQ(render(echo_layout, integers(1000, 1)), repeated("   1", 1000) + "\r\n");
    EXPECT_EQ(render(echo_layout, integers(1001, 1)), repeated("   1", 1000) + "\r\n   1\r\n");
    EXPECT_EQ(render(echo_layout, integers(2001, 7)),
              repeated("   7", 1000) + "\r\n" + repeated("   7", 1000) + "\r\n   7\r\n");
    // No dice: the line is empty but still ended.
    EXPECT_EQ(render(echo_layout, {}), "\r\n");
}

TEST(ProgramLayouts, ProgressLineIsFortyColumns) {
    auto progress = [](int32_t iteration, double error) {
        return render(progress_layout, {text_value(">> Iterazione "), integer_value(iteration),
                                        text_value("Error = "), real_value(error)});
    };
    EXPECT_EQ(progress(12, 0.0000329), ">> Iterazione    12   Error =  .00003290\r\n");
    EXPECT_EQ(progress(2, 1.0), ">> Iterazione     2   Error =  *********\r\n");
    EXPECT_EQ(progress(100000, 0.5), ">> Iterazione *****   Error =  .50000000\r\n");
    EXPECT_EQ(progress(2, 1.0).size(), 42u);
}

std::vector<FieldValue> row_values(int32_t value, int32_t count, double percent, int bar) {
    std::vector<FieldValue> values = {integer_value(value), integer_value(count),
                                      real_value(percent), text_value("%")};
    for (int i = 0; i < bar; ++i) values.push_back(text_value("x"));
    return values;
}

// Without a bar the row ends with "%" in column 83: the skip after it adds no blank.
TEST(ProgramLayouts, RowEndsAfterThePercentSignWhenThereIsNoBar) {
    std::string row = render(row_layout, row_values(5, 0, 0.0, 0));
    EXPECT_EQ(row, blanks(20) + "5" + blanks(20) + "0" + blanks(18) + "0.0" + blanks(19) + "%\r\n");
    EXPECT_EQ(row.size(), 83u + 2);
}

TEST(ProgramLayouts, RowBarStartsInColumn85) {
    std::string row = render(row_layout, row_values(1, 6, 100.0, 3));
    EXPECT_EQ(
        row, blanks(20) + "1" + blanks(20) + "6" + blanks(16) + "100.0" + blanks(19) + "% xxx\r\n");
}

// 2000 "x" fill the layout exactly: one line of 2084 bytes, no empty line after it.
TEST(ProgramLayouts, RowWithTheLongestBarIsOneLine) {
    std::string row = render(row_layout, row_values(17, 780, 10.0, 2000));
    ASSERT_EQ(row.size(), 2084u + 2);
    EXPECT_EQ(row.substr(82, 2), "% ");
    EXPECT_EQ(row.substr(84, 2000), std::string(2000, 'x'));
    EXPECT_EQ(row.substr(2084), "\r\n");
}

// ---- Hand-made layouts --------------------------------------------------------------------

// Skips that end a line are dropped, both at the end of the layout and where values run out.
TEST(LayoutWalk, SkipsAtTheEndOfALineLeaveNoTrace) {
    static constexpr LayoutElement elements[] = {integer(3), skip(5)};
    const LineLayout layout = layout_of(elements);
    EXPECT_EQ(render(layout, {integer_value(1), integer_value(2)}), "  1\r\n  2\r\n");

    static constexpr LayoutElement leading[] = {skip(3), integer(1), skip(2), integer(1)};
    const LineLayout leading_layout = layout_of(leading);
    EXPECT_EQ(render(leading_layout, {integer_value(5)}), "   5\r\n");
    EXPECT_EQ(render(leading_layout, {integer_value(5), integer_value(6)}), "   5  6\r\n");
}

// The restart group is the last group at the top level, run again with its full count.
TEST(LayoutWalk, RestartsAtTheLastTopLevelGroup) {
    static constexpr LayoutElement pair[] = {integer(2)};
    static constexpr LayoutElement tail[] = {skip(1), integer(3)};
    static constexpr LayoutElement elements[] = {text(2), group(2, pair), text(1), group(2, tail)};
    const LineLayout layout = layout_of(elements);
    std::vector<FieldValue> values = {text_value("AB"), integer_value(1), integer_value(2),
                                      text_value("c"),  integer_value(5), integer_value(6),
                                      integer_value(7), integer_value(8), integer_value(9)};
    EXPECT_EQ(render(layout, values), "AB 1 2c   5   6\r\n   7   8\r\n   9\r\n");
}

// A field with a repeat count is not a group: it never serves as the restart point.
TEST(LayoutWalk, RepeatedFieldIsNoRestartGroup) {
    static constexpr LayoutElement lead[] = {integer(2)};
    static constexpr LayoutElement with_group[] = {group(1, lead), text(1, 3)};
    EXPECT_EQ(render(layout_of(with_group), {integer_value(1), text_value("a"), text_value("b"),
                                             text_value("c"), integer_value(2), text_value("d")}),
              " 1abc\r\n 2d\r\n");

    static constexpr LayoutElement without_group[] = {integer(2), text(1, 2)};
    EXPECT_EQ(render(layout_of(without_group),
                     {integer_value(1), text_value("a"), text_value("b"), integer_value(2)}),
              " 1ab\r\n 2\r\n");
}

// Only a group at the top level counts; a group nested in it is walked as part of it.
TEST(LayoutWalk, NestedGroupsRepeatInsideTheirOuterGroup) {
    static constexpr LayoutElement inner[] = {text(1)};
    static constexpr LayoutElement outer[] = {integer(1), group(2, inner)};
    static constexpr LayoutElement elements[] = {text(2), group(2, outer)};
    std::vector<FieldValue> values = {text_value("--"), integer_value(1), text_value("a"),
                                      text_value("b"),  integer_value(2), text_value("c"),
                                      text_value("d"),  integer_value(3), text_value("e")};
    EXPECT_EQ(render(layout_of(elements), values), "--1ab2cd\r\n3e\r\n");
}

// A value list that ends exactly with the layout gives no extra empty line.
TEST(LayoutWalk, ValuesEndingWithTheLayoutGiveNoEmptyLine) {
    static constexpr LayoutElement members[] = {integer(2)};
    static constexpr LayoutElement elements[] = {group(2, members)};
    const LineLayout layout = layout_of(elements);
    EXPECT_EQ(render(layout, integers(2, 4)), " 4 4\r\n");
    EXPECT_EQ(render(layout, integers(4, 4)), " 4 4\r\n 4 4\r\n");
}

// stay_on_line leaves only the last line open.
TEST(LayoutWalk, StayOnLineLeavesOnlyTheLastLineWithoutItsEnd) {
    static constexpr LayoutElement elements[] = {integer(2)};
    const LineLayout layout = layout_of(elements);
    EXPECT_EQ(render(layout, integers(3, 1), true), " 1\r\n 1\r\n 1");
    EXPECT_EQ(render(layout, {}, true), "");
    EXPECT_EQ(render(layout, {}, false), "\r\n");
}

// render_lines appends; it never clears what the caller already holds.
TEST(LayoutWalk, AppendsToTheCallersText) {
    std::string text = "before|";
    const FieldValue values[] = {integer_value(3)};
    render_lines(text, echo_layout, values, false);
    EXPECT_EQ(text, "before|   3\r\n");
}

}  // namespace
