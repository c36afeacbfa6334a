// The end of a fault of the program: one line on standard error, then an abort, which leaves a
// core where the system keeps them.
#include "core/program_fault.h"

#include "core/destination.h"
#include "core/program.h"

#include <cstdlib>

namespace tumbril::core {

void program_fault(std::string_view what) {
    constexpr std::string_view name = TUMBRIL_PROGRAM_NAME ": ";
    const QuietDeadline deadline = quiet_deadline_from_now();
    write_quietly(2, name.data(), name.size(), deadline);
    write_quietly(2, what.data(), what.size(), deadline);
    write_quietly(2, "\n", 1, deadline);
    std::abort();
}

}  // namespace tumbril::core
