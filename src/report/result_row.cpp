// The data row of the results files, formatted straight into a byte buffer: the bytes of the
// row layout (result_row_seam.h) without a value list or a string.
#include "report/result_row.h"

#include "text/fields.h"
#include "text/layouts.h"

#include <cstring>
#include <string>

namespace tumbril::report {

namespace {

namespace row = text::row_geometry;
constexpr int max_bar = row::longest_bar;
// The direct writers below are made for these measures.
static_assert(row::integer_width >= 11, "a 32-bit value with its sign fits");
static_assert(row::percentage_digits == 1, "put_percentage rounds to tenths");
static_assert(row::percentage_width >= 18, "the largest whole number below 2^53 fits");

// Right-aligns v in the `width` bytes from `start`.
void put_integer(char* start, int width, int32_t v) {
    char* p = start + width;
    uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) *--p = '-';
    std::memset(start, ' ', static_cast<size_t>(p - start));
}

// x * 10 rounded to the nearest integer, ties to even, on the exact value of the double;
// requires 0 <= x < 2^53 (a zero with its sign bit set included).
uint64_t rounded_tenths(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    if (exponent == 0) return 0;  // zero or subnormal: far below one twentieth
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - exponent;      // x = mantissa / 2^shift, shift >= 0 below 2^53
    const uint64_t scaled = mantissa * 10;  // below 2^57
    if (shift == 0) return scaled;          // x is a whole number
    if (shift >= 64) return 0;
    uint64_t quotient = scaled >> shift;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

// The fixed-point field of the percentage, with one digit after the point.
void put_percentage(char* start, double x) {
    constexpr int width = row::percentage_width;
    if (!(x >= 0.0 && x < 0x1p53)) {  // negative, huge or not a number: the general renderer
        std::string field;
        text::render_fixed_field(field, width, row::percentage_digits, x);
        std::memcpy(start, field.data(), width);
        return;
    }
    const uint64_t tenths = rounded_tenths(x);
    char* p = start + width;
    *--p = static_cast<char>('0' + tenths % 10);
    *--p = '.';
    uint64_t whole = tenths / 10;
    do {  // at most 16 digits: a lone zero always has room
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    std::memset(start, ' ', static_cast<size_t>(p - start));
}

}  // namespace

size_t format_result_row(char* out, int32_t value, int32_t count, double probability,
                         double smallest) {
    namespace at = row_columns;
    out[at::value - 1] = ' ';
    put_integer(out + at::value, row::integer_width, value);
    out[at::count - 1] = ' ';
    put_integer(out + at::count, row::integer_width, count);
    out[at::percentage - 1] = ' ';
    put_percentage(out + at::percentage, probability * 100.0);
    std::memset(out + at::percentage + row::percentage_width, ' ', row::gap_before_percent_sign);
    out[at::percent_sign] = '%';
    size_t length = at::percent_sign + 1;
    const int32_t bar = bar_length(probability, smallest);
    if (bar > 0) {
        out[at::bar - 1] = ' ';
        std::memset(out + at::bar, 'x', static_cast<size_t>(bar));
        length = at::bar + static_cast<size_t>(bar);
    }
    std::memcpy(out + length, core::line_end.data(), core::line_end.size());
    return length + core::line_end.size();
}

int32_t bar_length(double probability, double smallest) {
    double x = (probability * 3.0) / smallest;
    if (x >= max_bar) return max_bar;
    if (!(x >= 0.0)) return 0;  // negative or not a number: no bar
    return static_cast<int32_t>(x + 0.5);
}

}  // namespace tumbril::report
