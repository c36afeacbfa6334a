// Numbers read from the small text files of the system (/proc, control-group folders).
#ifndef TUMBRIL_CORE_FILE_NUMBERS_H
#define TUMBRIL_CORE_FILE_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tumbril::core {

// The whole text of a file; empty when it cannot be read.
std::string file_text(const std::string& path);
// The unsigned decimal at the start of `text`, after blanks; nothing when there is none or it
// does not fit ("max" reads as nothing).
std::optional<uint64_t> leading_number(std::string_view text);
// The number after `key` on the first line that is `key`, blanks and a number ("inactive_file
// 4096" in memory.stat, "MemAvailable:   812 kB" in /proc/meminfo); nothing when none is.
std::optional<uint64_t> keyed_number(std::string_view text, std::string_view key);

}  // namespace tumbril::core

#endif
