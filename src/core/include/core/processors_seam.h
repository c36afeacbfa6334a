// For the tests: the control groups' limit read from texts given, where the program reads its own.
// The program itself calls it only within processors.cpp.
#ifndef TUMBRIL_CORE_PROCESSORS_SEAM_H
#define TUMBRIL_CORE_PROCESSORS_SEAM_H

#include "core/processors.h"

namespace tumbril::core {

// The smallest CPU quota, in processors rounded up, of the control groups named in `groups`
// (lines as in /proc/self/cgroup) and of every group above them, in their folders under the
// mounts that `mounts` (lines as in /proc/self/mountinfo) shows: cgroup v2 "cpu.max"; v1
// "cpu.cfs_quota_us" and "cpu.cfs_period_us" under the mount of the cpu controller. A very
// large number when none is set.
int control_group_processor_limit(std::string_view groups, std::string_view mounts);

}  // namespace tumbril::core

#endif
