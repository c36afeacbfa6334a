// The layout walk: fields consume values in order, groups repeat, and a layout that runs out
// while values remain starts a new line at its restart group.
#include "text/render_line.h"

#include "core/line_end.h"
#include "text/fields.h"

namespace tumbril::text {

namespace {

struct Walk {
    std::string& text;
    std::span<const FieldValue> values;
    size_t next = 0;       // index of the next value
    int pending_skip = 0;  // positions passed over, written only if a character follows
};

void render_field(Walk& walk, const LayoutElement& field, const FieldValue& value) {
    if (walk.pending_skip > 0) {
        walk.text.append(static_cast<size_t>(walk.pending_skip), ' ');
        walk.pending_skip = 0;
    }
    switch (field.kind) {
    case ElementKind::text: render_text_field(walk.text, field.width, value.text); break;
    case ElementKind::integer: render_integer_field(walk.text, field.width, value.integer); break;
    case ElementKind::fixed:
        render_fixed_field(walk.text, field.width, field.digits, value.real);
        break;
    default: break;
    }
}

// Walks elements [first, count); returns false when the values ran out at a field.
bool walk_elements(Walk& walk, const LayoutElement* elements, int first, int count) {
    for (int i = first; i < count; ++i) {
        const LayoutElement& element = elements[i];
        if (element.kind == ElementKind::skip) {
            walk.pending_skip += element.width;
            continue;
        }
        for (int r = 0; r < element.repeat; ++r) {
            if (element.kind == ElementKind::group) {
                if (!walk_elements(walk, element.children, 0, element.child_count)) return false;
                continue;
            }
            if (walk.next == walk.values.size()) return false;
            render_field(walk, element, walk.values[walk.next++]);
        }
    }
    return true;
}

int restart_index(const LineLayout& layout) {
    int restart = 0;
    for (int i = 0; i < layout.count; ++i)
        if (layout.elements[i].kind == ElementKind::group) restart = i;
    return restart;
}

}  // namespace

void render_lines(std::string& text, const LineLayout& layout, std::span<const FieldValue> values,
                  bool stay_on_line) {
    Walk walk{text, values};
    int first = 0;
    while (walk_elements(walk, layout.elements, first, layout.count) && walk.next < values.size()) {
        // The layout is used up and values remain: this line is complete.
        text.append(core::line_end);
        walk.pending_skip = 0;
        first = restart_index(layout);
    }
    if (!stay_on_line) text.append(core::line_end);
}

void render_line(core::Destination& out, const LineLayout& layout,
                 std::span<const FieldValue> values, bool stay_on_line) {
    std::string text;
    render_lines(text, layout, values, stay_on_line);
    out.append(text.data(), text.size());
}

}  // namespace tumbril::text
