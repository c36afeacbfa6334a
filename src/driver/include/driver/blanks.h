// Blanks of a reply: a space or a tab, around an answer and between its values.
#ifndef TUMBRIL_DRIVER_BLANKS_H
#define TUMBRIL_DRIVER_BLANKS_H

#include <string_view>

namespace tumbril::driver {

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The text without the blanks at either end.
inline std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace tumbril::driver

#endif
