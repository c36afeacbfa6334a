// The program's five line layouts.
#include "text/layouts.h"

#include <cstddef>

namespace tumbril::text {

namespace {

// Builds the layouts as constant tables: helpers make single elements, arrays set their order, and
// each layout pairs an array with its element count. Groups and layouts point into these arrays
// rather than copying them, so the arrays need static storage.
constexpr LayoutElement text_field(int width, int repeat = 1) {
    return {ElementKind::text, width, 0, repeat, nullptr, 0};
}
constexpr LayoutElement integer_field(int width) {
    return {ElementKind::integer, width, 0, 1, nullptr, 0};
}
constexpr LayoutElement fixed_field(int width, int digits) {
    return {ElementKind::fixed, width, digits, 1, nullptr, 0};
}
constexpr LayoutElement skip(int positions) {
    return {ElementKind::skip, positions, 0, 1, nullptr, 0};
}
// The child count is deduced from the array, so it follows when members are added or removed.
template <size_t N>
constexpr LayoutElement group(int repeat, const LayoutElement (&members)[N]) {
    return {ElementKind::group, 0, 0, repeat, members, static_cast<int>(N)};
}

constexpr LayoutElement prompt_elements[] = {text_field(44)};
constexpr LayoutElement header_elements[] = {text_field(20, 6)};
constexpr LayoutElement echo_members[] = {skip(1), integer_field(echo_geometry::face_width)};
static_assert(echo_geometry::columns_per_die == 1 + echo_geometry::face_width);
// Values beyond dice_per_line start a new line at this same group.
constexpr LayoutElement echo_elements[] = {group(echo_geometry::dice_per_line, echo_members)};
constexpr LayoutElement progress_elements[] = {text_field(13), skip(1), integer_field(5), skip(1),
                                               text_field(10), skip(1), fixed_field(9, 8)};
constexpr LayoutElement row_members[] = {skip(1), integer_field(row_geometry::integer_width)};
// Each bar character is a value of its own, so a shorter bar just runs out of values; with none,
// the skip before it is never written.
constexpr LayoutElement row_elements[] = {
    group(2, row_members),
    skip(1),
    fixed_field(row_geometry::percentage_width, row_geometry::percentage_digits),
    skip(row_geometry::gap_before_percent_sign),
    text_field(1),
    skip(1),
    text_field(1, row_geometry::longest_bar)};

}  // namespace

const LineLayout prompt_layout{prompt_elements, 1};
const LineLayout header_layout{header_elements, 1};
const LineLayout echo_layout{echo_elements, 1};
// The count bounds the walk and must match the array: four fields and three skips.
const LineLayout progress_layout{progress_elements, 7};
const LineLayout row_layout{row_elements, 7};

}  // namespace tumbril::text
