// How many processors this process may use.
#ifndef TUMBRIL_CORE_PROCESSORS_H
#define TUMBRIL_CORE_PROCESSORS_H

#include <string>
#include <string_view>

namespace tumbril::core {

// The processors of the affinity mask, or fewer when the control group has a CPU quota (a
// fractional quota rounded up). At least 1.
int usable_processors();

// The smallest CPU quota, in processors rounded up, of the control groups named in `groups`
// (lines as in /proc/self/cgroup) and of every group above them, read under `root` (cgroup v2
// "cpu.max"; v1 "cpu.cfs_quota_us" and "cpu.cfs_period_us" in root/cpu or root/cpu,cpuacct).
// A very large number when none is set.
int control_group_processor_limit(std::string_view groups, const std::string& root);

}  // namespace tumbril::core

#endif
