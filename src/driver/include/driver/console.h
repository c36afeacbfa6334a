// The console: answers come from standard input, the dialogue goes to standard output.
#ifndef TUMBRIL_DRIVER_CONSOLE_H
#define TUMBRIL_DRIVER_CONSOLE_H

#include "core/destination.h"
#include "core/line_input.h"

struct Console {
    LineReader input;    // unit -4, "CONIN$"
    Destination output;  // unit -1, "CONOUT$"
};

#endif
