// How much memory the control groups of the process still let it have.
#ifndef TUMBRIL_CORE_CONTROL_GROUP_MEMORY_H
#define TUMBRIL_CORE_CONTROL_GROUP_MEMORY_H

#include <cstdint>
#include <string_view>

namespace tumbril::core {

// The smallest margin, limit less usage, of the groups named in `groups` (lines as in
// /proc/self/cgroup) and of every group above them that `mounts` (lines as in
// /proc/self/mountinfo) shows. cgroup v2: "memory.max" and "memory.current"; v1: the smaller
// of "memory.limit_in_bytes" and "hierarchical_memory_limit" in "memory.stat" (9223372036854771712
// is none) and "memory.usage_in_bytes". The usage leaves out the page cache the system can
// reclaim ("inactive_file" in "memory.stat"). ~0 when no group has a limit.
uint64_t control_group_memory_left(std::string_view groups, std::string_view mounts);
// The same for this process, from its /proc/self files.
uint64_t control_group_memory_left();

}  // namespace tumbril::core

#endif
