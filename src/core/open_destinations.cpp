// The destinations that are open, in the order they opened: the failure path and the
// interrupt reach them here, since they can end the program from anywhere.
#include "core/open_destinations.h"

#include "core/failure.h"

#include <cerrno>
#include <unistd.h>

namespace tumbril::core {

namespace {

// The console and the two results files; a fixed list, so the failure path allocates nothing.
constexpr int most_open = 4;
Destination* open_destinations[most_open] = {};

bool is_standard_stream(int fd) { return fd >= 0 && fd <= 2; }

}  // namespace

void register_open_destination(Destination& out) {
    for (Destination*& slot : open_destinations) {
        if (slot == nullptr || slot == &out) {
            slot = &out;
            return;
        }
    }
}

void close_destination(Destination& out) {
    destination_flush(out);
    for (Destination*& slot : open_destinations)
        if (slot == &out) slot = nullptr;
    const int fd = out.fd;
    if (is_standard_stream(fd)) return;
    out.fd = -1;
    // Some file systems report a lost write only when the file is closed.
    if (fd >= 0 && close(fd) != 0 && errno != EINTR)
        fail_on_unit(Failure::write_error, out.unit, out.name);
}

void flush_open_destinations_quietly() {
    for (Destination* out : open_destinations)
        if (out != nullptr) destination_flush_quietly(*out);
}

void close_open_files() {
    // Closing the descriptors hands every written line to the system; nothing else is pending.
    for (Destination* out : open_destinations)
        if (out != nullptr && out->fd > 2) close(out->fd);
}

}  // namespace tumbril::core
