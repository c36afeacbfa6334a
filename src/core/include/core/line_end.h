// The end of every line the program writes, on the console and in its results files: CR LF.
// Fixed texts carry it inside their one literal (TUMBRIL_LINE_END); code that builds a line
// writes line_end.
#ifndef TUMBRIL_CORE_LINE_END_H
#define TUMBRIL_CORE_LINE_END_H

#include <string_view>

#define TUMBRIL_LINE_END "\r\n"

namespace tumbril::core {

inline constexpr std::string_view line_end = TUMBRIL_LINE_END;

}  // namespace tumbril::core

#endif
