// The free-form integer answer: what one line of input gives.
#include "driver/driver.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Outcome = AnswerOutcome;

constexpr Outcome value_of(int32_t v) { return {Outcome::value, v}; }
constexpr Outcome failure_of(int number) { return {Outcome::failure, number}; }
constexpr Outcome unchanged{Outcome::unchanged, 0};

constexpr int syntax_error = 59;
constexpr int conversion_error = 64;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}
bool is_value_end(char c) { return is_blank(c) || c == ',' || c == '/' || c == ')'; }
bool is_one_of(char c, std::string_view letters) { return letters.find(c) != std::string_view::npos; }

// Optional sign and decimal digits, converted exactly; false when out of 32-bit range.
bool convert_integer(std::string_view digits, bool negative, int32_t& out) {
    int64_t magnitude = 0;
    for (char c : digits) {
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{1} << 31) return false;
    }
    int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// A quoted value: optional sign and digits, blanks ignored.
Outcome parse_quoted(std::string_view line, size_t open) {
    size_t close = line.find(line[open], open + 1);
    if (close == std::string_view::npos) return failure_of(conversion_error);
    std::string compact;
    for (char c : line.substr(open + 1, close - open - 1))
        if (!is_blank(c)) compact.push_back(c);
    std::string_view text = compact;
    bool negative = false;
    if (!text.empty() && is_sign(text[0])) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return failure_of(conversion_error);
    for (char c : text)
        if (!is_digit(c)) return failure_of(conversion_error);
    int32_t v = 0;
    if (!convert_integer(text, negative, v)) return failure_of(conversion_error);
    return value_of(v);
}

// Logical and special-word values are not integers: T, F (also after a point), I, N (also
// after one sign).
bool looks_like_word_value(std::string_view t) {
    if (t.empty()) return false;
    if (is_one_of(t[0], "TtFfIiNn")) return true;
    if (t.size() > 1 && t[0] == '.' && is_one_of(t[1], "TtFf")) return true;
    if (t.size() > 1 && is_sign(t[0]) && is_one_of(t[1], "IiNn")) return true;
    return false;
}

// A real: [sign] digits [. digits] [letter [sign] digits], truncated toward zero.
Outcome convert_real(std::string_view t) {
    std::string normal;
    size_t i = 0;
    if (i < t.size() && is_sign(t[i])) normal.push_back(t[i++]);
    size_t mantissa_digits = 0;
    std::string whole, fraction;
    while (i < t.size() && is_digit(t[i])) whole.push_back(t[i++]);
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i])) fraction.push_back(t[i++]);
    }
    mantissa_digits = whole.size() + fraction.size();
    if (mantissa_digits == 0) return failure_of(conversion_error);
    normal += whole.empty() ? "0" : whole;
    normal += ".";
    normal += fraction.empty() ? "0" : fraction;
    if (i < t.size()) {
        if (!is_exponent_letter(t[i])) return failure_of(conversion_error);
        ++i;
        normal.push_back('e');
        if (i < t.size() && is_sign(t[i])) normal.push_back(t[i++]);
        size_t exponent_start = i;
        while (i < t.size() && is_digit(t[i])) normal.push_back(t[i++]);
        if (i == exponent_start) return failure_of(conversion_error);
    }
    if (i != t.size()) return failure_of(conversion_error);
    double real = std::strtod(normal.c_str(), nullptr);
    double truncated = std::trunc(real);
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return value_of(std::numeric_limits<int32_t>::min());
    return value_of(static_cast<int32_t>(truncated));
}

// An unquoted value without a repeat count.
Outcome parse_plain_value(std::string_view t) {
    if (looks_like_word_value(t)) return failure_of(conversion_error);
    bool seen_digit = false, seen_point = false, seen_exponent = false, inner_sign = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (is_digit(c)) {
            seen_digit = true;
        } else if (is_sign(c)) {
            if (i > 0 && is_sign(t[i - 1])) return failure_of(syntax_error);
            if (i > 0) inner_sign = true;
        } else if (c == '.') {
            if (seen_point) return failure_of(syntax_error);
            seen_point = true;
        } else if (is_exponent_letter(c)) {
            if (!seen_digit || seen_exponent) return failure_of(syntax_error);
            seen_exponent = true;
        } else {
            return failure_of(syntax_error);
        }
    }
    if (!seen_digit || is_sign(t.back())) return failure_of(syntax_error);
    if (seen_point || seen_exponent) return convert_real(t);
    if (inner_sign) return failure_of(conversion_error);  // such as 5-3
    bool negative = t[0] == '-';
    std::string_view digits = is_sign(t[0]) ? t.substr(1) : t;
    int32_t v = 0;
    if (!convert_integer(digits, negative, v)) return failure_of(conversion_error);
    return value_of(v);
}

}  // namespace

AnswerOutcome parse_answer_line(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return {Outcome::blank, 0};
    char first = line[i];
    if (first == '/' || first == ',') return unchanged;
    if (first == '\'' || first == '"') return parse_quoted(line, i);

    size_t end = i;
    while (end < line.size() && !is_value_end(line[end])) ++end;
    std::string_view token = line.substr(i, end - i);
    if (token.empty()) return failure_of(syntax_error);  // a lone right parenthesis
    if (looks_like_word_value(token)) return failure_of(conversion_error);

    size_t star = token.find('*');
    if (star == std::string_view::npos) return parse_plain_value(token);
    // A repeat count: digits, a star, then the value itself (or nothing: a null value).
    if (star == 0) return failure_of(syntax_error);
    for (size_t k = 0; k < star; ++k)
        if (!is_digit(token[k])) return failure_of(syntax_error);
    size_t value_start = i + star + 1;
    if (value_start == end) return unchanged;
    if (line[value_start] == '\'' || line[value_start] == '"') return parse_quoted(line, value_start);
    return parse_plain_value(token.substr(star + 1));
}
