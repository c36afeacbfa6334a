// Fixed-width line layouts: fields, skips and repeat groups, and the program's five layouts.
#ifndef TUMBRIL_TEXT_LAYOUTS_H
#define TUMBRIL_TEXT_LAYOUTS_H

#include <cstdint>

namespace tumbril::text {

enum class ElementKind : uint8_t { text, integer, fixed, skip, group };

struct LayoutElement {
    ElementKind kind;
    int width;                      // field width, or number of positions of a skip
    int digits;                     // digits after the point (fixed-point fields)
    int repeat;                     // repeat count of a field or group
    const LayoutElement* children;  // group members
    int child_count;
};

struct LineLayout {
    const LayoutElement* elements;
    int count;
};

// The measures of the echo line and of a results row: the layouts below are made of them, and
// the direct writers (the enumeration's echo blocks, the rows formatted in place) follow them.
namespace echo_geometry {
inline constexpr int face_width = 3;  // an integer field after a blank
inline constexpr int columns_per_die = 1 + face_width;
inline constexpr int dice_per_line = 1000;
}  // namespace echo_geometry
namespace row_geometry {
inline constexpr int integer_width = 20;  // the value and the count, each after a blank
inline constexpr int percentage_width = 20;
inline constexpr int percentage_digits = 1;  // after a blank
inline constexpr int gap_before_percent_sign = 19;
inline constexpr int longest_bar = 2000;  // "x" fields, after the "%" and a blank
}  // namespace row_geometry

// The program's layouts.
extern const LineLayout prompt_layout;    // text 44
extern const LineLayout header_layout;    // text 20, six times
extern const LineLayout echo_layout;      // group of 1000 (skip 1, integer 3)
extern const LineLayout progress_layout;  // text 13, skip, integer 5, skip, text 10, skip, real 9.8
extern const LineLayout row_layout;       // group of 2 (skip 1, integer 20), skip, real 20.1,
                                          // skip 19, text 1, skip, text 1 x 2000

}  // namespace tumbril::text

#endif
