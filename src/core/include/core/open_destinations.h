// The destinations that are open: what the failure path flushes and closes, since it can end
// the program from anywhere.
#ifndef TUMBRIL_CORE_OPEN_DESTINATIONS_H
#define TUMBRIL_CORE_OPEN_DESTINATIONS_H

#include "core/destination.h"

namespace tumbril::core {

// Hands the destination to the failure path until it is closed; it must stay where it is.
void register_open_destination(Destination& out);
// Flushes and closes it (a standard stream is only flushed). Failure 38 when the system
// reports a lost write at the close.
void close_destination(Destination& out);
// For the failure path: every open destination flushed quietly, in the order they opened.
void flush_open_destinations_quietly();
// For the failure path: the descriptors of the open files closed, so every line written
// reaches the system.
void close_open_files();

}  // namespace tumbril::core

#endif
