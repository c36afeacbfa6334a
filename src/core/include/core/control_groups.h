// The control groups of a process: which groups /proc/self/cgroup names, the groups above
// them, and where /proc/self/mountinfo shows their folders.
#ifndef TUMBRIL_CORE_CONTROL_GROUPS_H
#define TUMBRIL_CORE_CONTROL_GROUPS_H

#include <string>
#include <string_view>
#include <vector>

namespace tumbril::core {

// One line of /proc/self/cgroup, "<id>:<controllers>:<path>".
struct ControlGroup {
    std::string controllers;  // "cpu,cpuacct" in cgroup v1; empty in cgroup v2
    std::string path;         // the group in its hierarchy, "/" for the hierarchy's root
};

// The well-formed lines of `text` (as in /proc/self/cgroup).
std::vector<ControlGroup> parse_control_groups(std::string_view text);
// Whether the comma-separated list `controllers` names `controller`.
bool names_controller(std::string_view controllers, std::string_view controller);

// The folders of `group` and of the groups above it, nearest first, under the first mount of
// its hierarchy in `mounts` (lines as in /proc/self/mountinfo): cgroup2 for a v2 group, a cgroup
// mount with `controller` among its options for v1. The group's path is taken relative to the
// mount's root; groups above that root are not in the mount. Empty when no mount shows it.
std::vector<std::string> group_folders(const ControlGroup& group, std::string_view mounts,
                                       std::string_view controller);

}  // namespace tumbril::core

#endif
