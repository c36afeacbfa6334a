// Renderers of single fields: each fills exactly its width. The digits come from the standard
// library, whose fixed precision rounds the exact value of the double with ties to even.
#include "text/fields.h"

#include <charconv>
#include <cmath>

namespace tumbril::text {

namespace {

void append_blanks(std::string& line, int count) {
    if (count > 0) line.append(static_cast<size_t>(count), ' ');
}

void fill_asterisks(std::string& line, int width) {
    if (width > 0) line.append(static_cast<size_t>(width), '*');
}

// Right-aligns `text` (sign included) in the field, or fills it with asterisks.
void right_align(std::string& line, int width, std::string_view text) {
    if (text.size() > static_cast<size_t>(width)) return fill_asterisks(line, width);
    append_blanks(line, width - static_cast<int>(text.size()));
    line.append(text);
}

void render_not_finite(std::string& line, int width, double value) {
    if (std::isnan(value)) return right_align(line, width, "NaN");
    const bool negative = value < 0;
    const int sign = negative ? 1 : 0;
    if (width < 3 + sign) return fill_asterisks(line, width);
    const std::string_view word = width >= 8 + sign ? "Infinity" : "Inf";
    append_blanks(line, width - static_cast<int>(word.size()) - sign);
    if (negative) line.push_back('-');
    line.append(word);
}

}  // namespace

void render_text_field(std::string& line, int width, std::string_view text) {
    if (text.size() < static_cast<size_t>(width))
        append_blanks(line, width - static_cast<int>(text.size()));
    line.append(text.substr(0, static_cast<size_t>(width)));
}

void render_integer_field(std::string& line, int width, int32_t value) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    right_align(line, width, std::string_view(digits, static_cast<size_t>(end - digits)));
}

void render_fixed_field(std::string& line, int width, int digits, double value) {
    if (!std::isfinite(value)) return render_not_finite(line, width, value);
    // Step 1: the rounded magnitude, "I.F" with at least the digit 0 before the point; the
    // largest double has 309 integer digits.
    char buffer[320 + 64];
    if (digits < 0 || digits > 60) return fill_asterisks(line, width);
    char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, std::fabs(value),
                              std::chars_format::fixed, digits)
                    .ptr;
    if (digits == 0) *end++ = '.';  // the point stands even with no digit after it
    char* start = buffer + 1;
    // Step 2: a lone zero before the point is no integer digit; it stays only where the field
    // has room beside the sign, the point and the fraction.
    const bool negative = std::signbit(value) && value != 0.0;
    const bool lone_zero = start[0] == '0' && start[1] == '.';
    const int needed = (negative ? 1 : 0) + static_cast<int>(end - start) - (lone_zero ? 1 : 0);
    if (needed > width) return fill_asterisks(line, width);
    if (lone_zero && needed == width) ++start;
    // Step 3: the sign, also when the rounded digits are all zero.
    if (negative) *--start = '-';
    right_align(line, width, std::string_view(start, static_cast<size_t>(end - start)));
}

}  // namespace tumbril::text
