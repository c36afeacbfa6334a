// Numbers read from the small text files of the system.
#include "core/file_numbers.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace tumbril::core {

std::string file_text(const std::string& path) {
    std::ifstream file(path);
    // A stream that did not open starts at its end, so the text comes out empty without a check.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::optional<uint64_t> leading_number(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    uint64_t value = 0;
    const char* const last = text.data() + text.size();
    // Parsing stops at the first character that is not a digit, so "812 kB" gives 812; "max", a
    // minus sign or a value above 2^64 - 1 gives nothing.
    if (std::from_chars(text.data() + start, last, value).ec != std::errc{}) return std::nullopt;
    return value;
}

// The first line with the key settles the answer, even when no number follows it.
std::optional<uint64_t> keyed_number(std::string_view text, std::string_view key) {
    for (size_t at = 0; at < text.size();) {
        // A last line without a newline ends at the end of the text.
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // The key must end where the blanks begin: "inactive_file" is not "inactive_file_x".
        if (line.starts_with(key) && line.size() > key.size() &&
            (line[key.size()] == ' ' || line[key.size()] == '\t'))
            return leading_number(line.substr(key.size()));
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace tumbril::core
