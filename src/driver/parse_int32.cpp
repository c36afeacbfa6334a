// Signed decimal integers within the 32-bit range, shared by the answers and the seed reply.
#include "driver/parse_int32.h"

#include <limits>

namespace tumbril::driver {

bool parse_int32(std::string_view text, int32_t& value) {
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    // The magnitude may reach 2^31 (for the most negative value); stop once it is beyond.
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{1} << 31) return false;
    }
    const int64_t v = negative ? -magnitude : magnitude;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace tumbril::driver
