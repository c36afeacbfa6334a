// The data row of the results files: value, count, percentage, "%", and a bar of "x" scaled
// by the table's smallest probability above zero.
#ifndef TUMBRIL_REPORT_RESULT_ROW_H
#define TUMBRIL_REPORT_RESULT_ROW_H

#include "core/line_end.h"
#include "text/layouts.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::report {

// Rounded 3 x p / m, with p the row's probability and m the table's smallest positive one;
// at most the "x" a row can hold.
int32_t bar_length(double probability, double smallest);
// Where the row layout puts each part of a row, in bytes from its start.
namespace row_columns {
namespace row = text::row_geometry;
inline constexpr int value = 1;  // each integer after a blank
inline constexpr int count = value + row::integer_width + 1;
inline constexpr int percentage = count + row::integer_width + 1;
inline constexpr int percent_sign =
    percentage + row::percentage_width + row::gap_before_percent_sign;
inline constexpr int bar = percent_sign + 2;  // after a blank
}  // namespace row_columns
// The bytes of a data row with its line end, at most result_row_capacity of them.
constexpr size_t result_row_capacity =
    row_columns::bar + text::row_geometry::longest_bar + core::line_end.size();
// One data row (value, count, percentage, "%", bar) with its line end, formatted straight
// into `out`; returns its length.
size_t format_result_row(char* out, int32_t value, int32_t count, double probability,
                         double smallest);

}  // namespace tumbril::report

#endif
