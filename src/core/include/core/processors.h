// How many processors this process may use.
#ifndef TUMBRIL_CORE_PROCESSORS_H
#define TUMBRIL_CORE_PROCESSORS_H

#include <string_view>

namespace tumbril::core {

// The processors of the affinity mask, or fewer when the control group has a CPU quota (a
// fractional quota rounded up). At least 1.
int usable_processors();

}  // namespace tumbril::core

#endif
