// Fixed-width line layouts: fields, skips and repeat groups, filled by a list of values in
// order. Every completed line ends with CR LF; a layout used up while values remain starts a
// new line at its last top-level group.
#ifndef TUMBRIL_TEXT_LAYOUTS_H
#define TUMBRIL_TEXT_LAYOUTS_H

#include "core/destination.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

enum class ElementKind : uint8_t { text, integer, fixed, skip, group };

struct LayoutElement {
    ElementKind kind;
    int width;      // field width, or number of positions of a skip
    int digits;     // digits after the point (fixed-point fields)
    int repeat;     // repeat count of a field or group
    const LayoutElement* children;  // group members
    int child_count;
};

struct LineLayout {
    const LayoutElement* elements;
    int count;
};

// The program's layouts.
extern const LineLayout prompt_layout;    // text 44
extern const LineLayout header_layout;    // text 20, six times
extern const LineLayout echo_layout;      // group of 1000 (skip 1, integer 3)
extern const LineLayout progress_layout;  // text 13, skip, integer 5, skip, text 10, skip, real 9.8
extern const LineLayout row_layout;       // group of 2 (skip 1, integer 20), skip, real 20.1,
                                          // skip 19, text 1, skip, text 1 x 2000

// One value handed to a field: a text, a 32-bit integer or a double.
struct FieldValue {
    ElementKind kind;
    std::string_view text;
    int32_t integer;
    double real;
};
inline FieldValue text_value(std::string_view t) { return {ElementKind::text, t, 0, 0.0}; }
inline FieldValue integer_value(int32_t v) { return {ElementKind::integer, {}, v, 0.0}; }
inline FieldValue real_value(double x) { return {ElementKind::fixed, {}, 0, x}; }

// Renders the values into the layout as lines, each completed line followed by CR LF; with
// `stay_on_line` the last line gets no line end. Appends the bytes to `text`.
void render_lines(std::string& text, const LineLayout& layout, std::span<const FieldValue> values,
                  bool stay_on_line);
// The same, handed to a destination.
void render_line(Destination& out, const LineLayout& layout, std::span<const FieldValue> values,
                 bool stay_on_line);

#endif
