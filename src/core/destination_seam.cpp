// The tests' destinations.
#include "core/destination_seam.h"

#include <sys/mman.h>
#include <utility>

namespace tumbril::core {

Destination DestinationSeam::over(int fd, int unit, std::string name, bool interactive) {
    // With whole_lines false, a failed write leaves its partial last line in place.
    return Destination(fd, unit, std::move(name), false, interactive);
}

Destination DestinationSeam::in_memory(bool interactive) {
    // Read the bytes back before close(): the memory file vanishes with its last descriptor.
    return over(memfd_create("captured", MFD_CLOEXEC), 99, "captured", interactive);
}

}  // namespace tumbril::core
