// How many processors this process may use.
#ifndef TUMBRIL_CORE_PROCESSORS_H
#define TUMBRIL_CORE_PROCESSORS_H

#include <string_view>

namespace tumbril::core {

// The processors of the affinity mask, or fewer when the control group has a CPU quota (a
// fractional quota rounded up). At least 1.
int usable_processors();

// The smallest CPU quota, in processors rounded up, of the control groups named in `groups`
// (lines as in /proc/self/cgroup) and of every group above them, in their folders under the
// mounts that `mounts` (lines as in /proc/self/mountinfo) shows: cgroup v2 "cpu.max"; v1
// "cpu.cfs_quota_us" and "cpu.cfs_period_us" under the mount of the cpu controller. A very
// large number when none is set.
int control_group_processor_limit(std::string_view groups, std::string_view mounts);

}  // namespace tumbril::core

#endif
