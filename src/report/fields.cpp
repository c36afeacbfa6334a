// Renderers of single fields: each fills exactly its width.
#include "report/report.h"

#include <cmath>
#include <cstring>

namespace {

void append_blanks(std::string& line, int count) {
    if (count > 0) line.append(static_cast<size_t>(count), ' ');
}

void fill_asterisks(std::string& line, int width) {
    if (width > 0) line.append(static_cast<size_t>(width), '*');
}

// Decimal digits of v into the end of buf; returns the first digit.
char* format_unsigned(unsigned __int128 v, char* end) {
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return p;
}

// Rounds |x| * 10^digits to the nearest integer, ties to even, on the exact value of the
// double. Requires |x| < 2^70 and digits <= 9, so the scaled value fits in 128 bits.
unsigned __int128 scaled_round(double magnitude, int digits) {
    int exponent = 0;
    double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    // mantissa * 2^(exponent - 53) == magnitude exactly
    auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    unsigned __int128 scaled = mantissa;
    for (int i = 0; i < digits; ++i) scaled *= 10;
    if (shift >= 0) return scaled << shift;
    int right = -shift;
    if (right >= 127) return 0;  // far below one half of the last digit
    unsigned __int128 quotient = scaled >> right;
    unsigned __int128 remainder = scaled - (quotient << right);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (right - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

}  // namespace

void render_text_field(std::string& line, int width, std::string_view text) {
    if (text.size() < static_cast<size_t>(width)) {
        append_blanks(line, width - static_cast<int>(text.size()));
        line.append(text);
    } else {
        line.append(text.substr(0, static_cast<size_t>(width)));
    }
}

void render_integer_field(std::string& line, int width, int32_t value) {
    char buf[16];
    char* end = buf + sizeof buf;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char* p = format_unsigned(magnitude, end);
    if (value < 0) *--p = '-';
    int length = static_cast<int>(end - p);
    if (length > width) {
        fill_asterisks(line, width);
        return;
    }
    append_blanks(line, width - length);
    line.append(p, static_cast<size_t>(length));
}

void render_fixed_field(std::string& line, int width, int digits, double value) {
    if (std::isnan(value)) {
        if (width < 3) return fill_asterisks(line, width);
        append_blanks(line, width - 3);
        line.append("NaN");
        return;
    }
    bool negative = std::signbit(value) && value != 0.0;
    if (std::isinf(value)) {
        int sign = negative ? 1 : 0;
        std::string_view word = width >= 8 + sign ? "Infinity" : "Inf";
        if (width < 3 + sign) return fill_asterisks(line, width);
        append_blanks(line, width - static_cast<int>(word.size()) - sign);
        if (negative) line.push_back('-');
        line.append(word);
        return;
    }
    double magnitude = std::fabs(value);
    // 2^70 has 22 integer digits, more than any fixed-point field of ours can hold (the
    // widest is 20), and keeps the scaled value within 128 bits.
    if (magnitude >= 0x1p70 || digits > 9) return fill_asterisks(line, width);

    unsigned __int128 scaled = scaled_round(magnitude, digits);
    char buf[48];
    char* end = buf + sizeof buf;
    char* p = format_unsigned(scaled, end);
    // Left-pad with zeros so that the fractional digits are all present.
    while (end - p < digits + 1) *--p = '0';
    int all_digits = static_cast<int>(end - p);
    int integer_digits = all_digits - digits;
    if (integer_digits == 1 && p[0] == '0') integer_digits = 0;  // no leading zero of its own
    const char* integer_part = end - digits - integer_digits;
    const char* fraction = end - digits;

    int needed = (negative ? 1 : 0) + integer_digits + 1 + digits;
    if (needed > width) return fill_asterisks(line, width);
    bool lone_zero = integer_digits == 0 && needed < width;
    append_blanks(line, width - needed - (lone_zero ? 1 : 0));
    if (negative) line.push_back('-');
    if (lone_zero) line.push_back('0');
    line.append(integer_part, static_cast<size_t>(integer_digits));
    line.push_back('.');
    line.append(fraction, static_cast<size_t>(digits));
}
