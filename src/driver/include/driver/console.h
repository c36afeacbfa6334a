// The console: answers come from standard input, the dialogue goes to standard output.
#ifndef TUMBRIL_DRIVER_CONSOLE_H
#define TUMBRIL_DRIVER_CONSOLE_H

#include "core/destination.h"
#include "core/line_input.h"

namespace tumbril::driver {

struct Console {
    core::LineReader input;    // unit -4, "CONIN$"
    core::Destination output;  // unit -1, "CONOUT$"
};

}  // namespace tumbril::driver

#endif
