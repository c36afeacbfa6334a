// The destinations that are open, in the order they opened: the failure path and the
// interrupt reach them here, since they can end the program from anywhere.
#include "core/open_destinations.h"

#include "core/program_fault.h"

namespace tumbril::core {

namespace {

// A fixed list, so the failure path allocates nothing.
Destination* open_destinations[most_open_destinations] = {};

}  // namespace

void register_open_destination(Destination& out) {
    for (Destination*& slot : open_destinations) {
        if (slot == nullptr || slot == &out) {
            slot = &out;
            return;
        }
    }
    program_fault("too many open destinations");
}

void unregister_open_destination(Destination& out) {
    for (Destination*& slot : open_destinations)
        if (slot == &out) slot = nullptr;
}

void flush_open_destinations_quietly(QuietDeadline deadline) {
    for (Destination* out : open_destinations)
        if (out != nullptr) out->flush_quietly(deadline);
}

void close_open_files() {
    for (Destination* out : open_destinations)
        if (out != nullptr) out->close_quietly();
}

}  // namespace tumbril::core
