// A fault of the program itself, not of its input or its system: a call the code never makes
// when it is right. It ends the process at once, in every build, with a line that names it.
#ifndef TUMBRIL_CORE_PROGRAM_FAULT_H
#define TUMBRIL_CORE_PROGRAM_FAULT_H

#include <string_view>

namespace tumbril::core {

// Writes "tumbrilcoxast: <what>" and a line feed to standard error, then aborts.
[[noreturn]] void program_fault(std::string_view what);

}  // namespace tumbril::core

#endif
