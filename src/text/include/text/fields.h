// Renderers of single fields: each appends exactly its width to a line. A value too wide for
// its field shows as asterisks, silently.
#ifndef TUMBRIL_TEXT_FIELDS_H
#define TUMBRIL_TEXT_FIELDS_H

#include <cstdint>
#include <string>
#include <string_view>

namespace tumbril::text {

// Right-aligned text; a longer text is cut to its first `width` bytes.
void render_text_field(std::string& line, int width, std::string_view text);
// A right-aligned decimal integer, "-" before a negative one.
void render_integer_field(std::string& line, int width, int32_t value);
// A right-aligned real with `digits` digits after the point, rounded on the exact value of
// the double with ties to even; "NaN", "Infinity" or "Inf"; a lone 0 before the point only
// where the field has room for it.
void render_fixed_field(std::string& line, int width, int digits, double value);

}  // namespace tumbril::text

#endif
