// For the tests and benchmarks: destinations over descriptors of their own, whose bytes they
// read back. The program makes only the console and the results files.
#ifndef TUMBRIL_CORE_DESTINATION_SEAM_H
#define TUMBRIL_CORE_DESTINATION_SEAM_H

#include "core/destination.h"

#include <string>

namespace tumbril::core {

struct DestinationSeam {
    // Any descriptor (a pipe, /dev/null), or a file in memory that they read back (unit 99,
    // "captured"), as a terminal or not; closing it closes the descriptor.
    static Destination over(int fd, int unit, std::string name, bool interactive = false);
    static Destination in_memory(bool interactive = false);
    // The descriptor was emptied, so what went out starts again from zero.
    static void restart_count(Destination& destination) {
        destination.written_ = destination.complete_ = 0;
    }
};

}  // namespace tumbril::core

#endif
