// The destinations that are open: what the failure path flushes and closes, since it can end
// the program from anywhere.
#ifndef TUMBRIL_CORE_OPEN_DESTINATIONS_H
#define TUMBRIL_CORE_OPEN_DESTINATIONS_H

#include "core/destination.h"

namespace tumbril::core {

// The most destinations open at once: the console, the two results files, and the standard
// output of --help or --version.
inline constexpr int most_open_destinations = 4;

// Hands the destination to the failure path; a destination beyond the most that can be open
// ends the process with a message (a fault of the program, in every build).
void register_open_destination(Destination& out);
// Takes it back; nothing when it is not there.
void unregister_open_destination(Destination& out);
// For the failure path: every open destination flushed quietly by the one deadline, in the
// order they opened.
void flush_open_destinations_quietly(QuietDeadline deadline);
// For the failure path: the descriptors of the open files closed, so every line written
// reaches the system.
void close_open_files();

}  // namespace tumbril::core

#endif
