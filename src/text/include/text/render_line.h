// Filling a layout: a list of values in order, one per field. Every completed line ends with
// CR LF; a layout used up while values remain starts a new line at its last top-level group.
#ifndef TUMBRIL_TEXT_RENDER_LINE_H
#define TUMBRIL_TEXT_RENDER_LINE_H

#include "core/destination.h"
#include "text/layouts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tumbril::text {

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
void render_line(core::Destination& out, const LineLayout& layout,
                 std::span<const FieldValue> values, bool stay_on_line);

}  // namespace tumbril::text

#endif
