// The free-form integer answer: what one line of input gives.
#include "driver/answer_parser.h"

#include "driver/blanks.h"
#include "driver/parse_int32.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tumbril::driver {

namespace {

using Outcome = AnswerOutcome;

constexpr Outcome value_of(int32_t v) { return {Outcome::value, v}; }
constexpr Outcome failure_of(core::Failure failure) { return {Outcome::failure, 0, failure}; }
constexpr Outcome unchanged{Outcome::unchanged};

constexpr core::Failure syntax_error = core::Failure::syntax_error;
constexpr core::Failure conversion_error = core::Failure::conversion_error;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_exponent_letter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}
bool is_value_end(char c) { return is_blank(c) || c == ',' || c == '/' || c == ')'; }
bool is_one_of(char c, std::string_view letters) {
    return letters.find(c) != std::string_view::npos;
}

// A quoted value: optional sign and digits, blanks ignored (a tab is no blank here).
Outcome parse_quoted(std::string_view line, size_t open) {
    size_t close = line.find(line[open], open + 1);
    if (close == std::string_view::npos) return failure_of(conversion_error);
    std::string compact;
    for (char c : line.substr(open + 1, close - open - 1))
        if (c != ' ') compact.push_back(c);
    int32_t v = 0;
    if (!parse_int32(compact, v)) return failure_of(conversion_error);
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

// Where a nonzero mantissa's first significant digit stands: 0 for the units, 1 for the tens,
// -1 for the tenths. Only its sign matters, so counts are capped.
int64_t leading_digit_position(std::string_view whole, std::string_view fraction) {
    const size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos) return static_cast<int64_t>(whole.size() - first) - 1;
    const size_t zeros = fraction.find_first_not_of('0');
    return -static_cast<int64_t>(zeros) - 1;
}

// The exponent's digits with their sign, saturated far beyond any double's range.
int64_t saturated_exponent(std::string_view digits, bool negative) {
    int64_t e = 0;
    for (char c : digits) e = std::min<int64_t>(e * 10 + (c - '0'), int64_t{1} << 40);
    return negative ? -e : e;
}

// A real: [sign] digits [. digits] [letter [sign] digits], truncated toward zero. A value
// beyond the double range cannot be converted; one too small for it is zero.
Outcome convert_real(std::string_view t) {
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && is_sign(t[i])) ++i;
    const size_t whole_start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    const std::string_view whole = t.substr(whole_start, i - whole_start);
    std::string_view fraction;
    if (i < t.size() && t[i] == '.') {
        const size_t fraction_start = ++i;
        while (i < t.size() && is_digit(t[i])) ++i;
        fraction = t.substr(fraction_start, i - fraction_start);
    }
    if (whole.empty() && fraction.empty()) return failure_of(conversion_error);
    std::string_view exponent_digits;
    bool negative_exponent = false;
    if (i < t.size()) {
        if (!is_exponent_letter(t[i])) return failure_of(conversion_error);
        ++i;
        if (i < t.size() && is_sign(t[i])) negative_exponent = t[i++] == '-';
        const size_t exponent_start = i;
        while (i < t.size() && is_digit(t[i])) ++i;
        exponent_digits = t.substr(exponent_start, i - exponent_start);
        if (exponent_digits.empty()) return failure_of(conversion_error);
    }
    if (i != t.size()) return failure_of(conversion_error);

    // The library reads "d.de-d" without a locale; it takes no leading '+' and no D or Q.
    std::string normal;
    if (negative) normal.push_back('-');
    normal.append(whole.empty() ? "0" : whole);
    normal.push_back('.');
    normal.append(fraction.empty() ? "0" : fraction);
    if (!exponent_digits.empty()) {
        normal.append(negative_exponent ? "e-" : "e");
        normal.append(exponent_digits);
    }
    double real = 0.0;
    const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), real);
    if (error == std::errc::result_out_of_range) {
        // Overflow and underflow look alike; a value of 1 or more cannot underflow.
        const int64_t magnitude = leading_digit_position(whole, fraction) +
                                  saturated_exponent(exponent_digits, negative_exponent);
        if (magnitude >= 0) return failure_of(conversion_error);
        real = 0.0;
    } else if (error != std::errc{} || end != normal.data() + normal.size()) {
        return failure_of(conversion_error);
    }
    const double truncated = std::trunc(real);
    if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
        return value_of(std::numeric_limits<int32_t>::min());
    return value_of(static_cast<int32_t>(truncated));
}

// An unquoted value without a repeat count.
Outcome parse_plain_value(std::string_view t) {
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
    int32_t v = 0;
    if (!parse_int32(t, v)) return failure_of(conversion_error);  // out of range
    return value_of(v);
}

// An unquoted value: an optional repeat count (digits and a star) before the value itself,
// which is taken by the same rules, a further count included; a star with nothing after it
// is a null value.
Outcome parse_unquoted(std::string_view token) {
    for (;;) {  // a loop, not recursion: a line may hold a million counts
        if (looks_like_word_value(token)) return failure_of(conversion_error);
        const size_t star = token.find('*');
        if (star == std::string_view::npos) return parse_plain_value(token);
        if (star == 0) return failure_of(syntax_error);
        for (size_t k = 0; k < star; ++k)
            if (!is_digit(token[k])) return failure_of(syntax_error);
        if (star + 1 == token.size()) return unchanged;
        token.remove_prefix(star + 1);
    }
}

}  // namespace

AnswerOutcome parse_answer_line(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) return {Outcome::blank};
    const char first = line[i];
    if (first == '/' || first == ',') return unchanged;
    if (first == '\'' || first == '"') return parse_quoted(line, i);

    // The value's extent comes first; a quote inside it is just a character.
    size_t end = i;
    while (end < line.size() && !is_value_end(line[end])) ++end;
    if (end == i) return failure_of(syntax_error);  // a lone right parenthesis
    return parse_unquoted(line.substr(i, end - i));
}

}  // namespace tumbril::driver
