// The data row through the row layout.
#include "report/result_row_seam.h"

#include "report/result_row.h"
#include "text/layouts.h"
#include "text/render_line.h"

#include <span>

namespace tumbril::report {

void render_result_row(std::string& out, int32_t value, int32_t count, double probability,
                       double smallest) {
    // Four fixed values, then one per "x": bar_length returns at most longest_bar, so the loop
    // below stays inside the array.
    text::FieldValue values[4 + text::row_geometry::longest_bar];
    values[0] = text::integer_value(value);
    values[1] = text::integer_value(count);
    values[2] = text::real_value(probability * 100.0);
    values[3] = text::text_value("%");
    // With probability 0.5 and smallest 0.25 this is 6, so the span below covers ten values and
    // leaves out the unfilled rest.
    int32_t length = bar_length(probability, smallest);
    for (int32_t i = 0; i < length; ++i) values[4 + i] = text::text_value("x");
    const std::span<const text::FieldValue> filled(values, 4 + static_cast<size_t>(length));
    text::render_lines(out, text::row_layout, filled, false);
}

}  // namespace tumbril::report
