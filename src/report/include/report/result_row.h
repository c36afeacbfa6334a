// The data row of the results files: value, count, percentage, "%", and a bar of "x" scaled
// by the table's smallest probability above zero.
#ifndef TUMBRIL_REPORT_RESULT_ROW_H
#define TUMBRIL_REPORT_RESULT_ROW_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tumbril::report {

// Rounded 3 x p / m, with p the row's probability and m the table's smallest positive one;
// at most the 2000 "x" a row can hold.
int32_t bar_length(double probability, double smallest);
// The bytes of a data row with its line end, at most result_row_capacity of them.
constexpr size_t result_row_capacity = 84 + 2000 + 2;
// One data row (value, count, percentage, "%", bar) with its line end, formatted straight
// into `out`; returns its length.
size_t format_result_row(char* out, int32_t value, int32_t count, double probability,
                         double smallest);
// The same row through the row layout, appended to `text`: the plain path the direct one is
// tested against.
void render_result_row(std::string& text, int32_t value, int32_t count, double probability,
                       double smallest);

}  // namespace tumbril::report

#endif
