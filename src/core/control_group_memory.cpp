// The memory margin of the process's control groups, read along the path from its own group up
// to the root of the hierarchy, since a parent's limit binds its children as well.
#include "core/control_group_memory.h"

#include "core/control_groups.h"
#include "core/file_numbers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tumbril::core {

namespace {

constexpr uint64_t unlimited = ~uint64_t{0};
// What cgroup v1 shows for no limit: the largest signed 64-bit number rounded down to a page.
constexpr uint64_t v1_no_limit = 9223372036854771712u;

// Limit less usage; the cache the system drops before it reclaims anything else is not usage:
// counted in, a machine whose files fill the cache would refuse runs that fit.
uint64_t margin(uint64_t limit, std::optional<uint64_t> usage, std::optional<uint64_t> cache) {
    uint64_t used = usage.value_or(0);
    used -= std::min(used, cache.value_or(0));
    return limit > used ? limit - used : 0;
}

uint64_t v2_margin(const std::string& folder) {
    const std::optional<uint64_t> limit = leading_number(file_text(folder + "/memory.max"));
    if (!limit) return unlimited;  // "max", or no such file (the root)
    const std::string stat = file_text(folder + "/memory.stat");
    return margin(*limit, leading_number(file_text(folder + "/memory.current")),
                  keyed_number(stat, "inactive_file"));
}

uint64_t v1_margin(const std::string& folder) {
    const std::string stat = file_text(folder + "/memory.stat");
    const uint64_t limit =
        std::min(leading_number(file_text(folder + "/memory.limit_in_bytes")).value_or(unlimited),
                 keyed_number(stat, "hierarchical_memory_limit").value_or(unlimited));
    if (limit >= v1_no_limit) return unlimited;
    // The usage counts the groups below as well, and so does the "total_" cache.
    std::optional<uint64_t> cache = keyed_number(stat, "total_inactive_file");
    if (!cache) cache = keyed_number(stat, "inactive_file");
    return margin(limit, leading_number(file_text(folder + "/memory.usage_in_bytes")), cache);
}

}  // namespace

uint64_t control_group_memory_left(std::string_view groups, std::string_view mounts) {
    const std::vector<ControlGroup> lines = parse_control_groups(groups);
    // The controller belongs to one hierarchy: a v1 one when a line names it, else the v2 one.
    bool v1 = false;
    for (const ControlGroup& group : lines)
        v1 = v1 || names_controller(group.controllers, "memory");
    uint64_t left = unlimited;
    for (const ControlGroup& group : lines) {
        if (v1 ? !names_controller(group.controllers, "memory") : !group.controllers.empty())
            continue;
        for (const std::string& folder : group_folders(group, mounts, "memory"))
            left = std::min(left, v1 ? v1_margin(folder) : v2_margin(folder));
    }
    return left;
}

uint64_t control_group_memory_left() {
    return control_group_memory_left(file_text("/proc/self/cgroup"),
                                     file_text("/proc/self/mountinfo"));
}

}  // namespace tumbril::core
