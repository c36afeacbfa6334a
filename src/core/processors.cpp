// How many processors the process may use: the affinity mask, then the CPU quota of its
// control groups, read along the path from its own group up to the root of its hierarchy.
#include "core/processors.h"
#include "core/processors_seam.h"

#include "core/control_groups.h"
#include "core/file_numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace tumbril::core {

namespace {

constexpr int no_limit = std::numeric_limits<int>::max();

int affinity_processors() {
    for (size_t size = 1024; size <= 65536; size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) return 1;
        const size_t bytes = CPU_ALLOC_SIZE(size);
        const bool known = sched_getaffinity(0, bytes, set) == 0;
        const int count = known ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (known) return count > 0 ? count : 1;
        if (errno != EINVAL) return 1;  // EINVAL: a larger set is needed
    }
    return 1;
}

// ceil(quota / period), or no limit for a quota that is unset ("max", -1) or unreadable.
int quota_processors(std::optional<uint64_t> quota, std::optional<uint64_t> period) {
    if (!quota || !period || *quota == 0 || *period == 0) return no_limit;
    const double processors = std::ceil(static_cast<double>(*quota) / static_cast<double>(*period));
    return processors < 1 ? 1 : processors > 65536 ? 65536 : static_cast<int>(processors);
}

// cgroup v2: "cpu.max" holds "max 100000" or "<quota> <period>".
int v2_limit(const std::string& folder) {
    const std::string text = file_text(folder + "/cpu.max");
    const size_t blank = text.find_first_of(" \t");
    if (blank == std::string::npos) return no_limit;
    return quota_processors(leading_number(text),
                            leading_number(std::string_view(text).substr(blank)));
}

// cgroup v1: the quota and the period in files of their own; -1 is no quota.
int v1_limit(const std::string& folder) {
    return quota_processors(leading_number(file_text(folder + "/cpu.cfs_quota_us")),
                            leading_number(file_text(folder + "/cpu.cfs_period_us")));
}

// The smallest limit of the folders of a group and of the groups above it.
int limit_in(const std::vector<std::string>& folders, int (*limit_of)(const std::string&)) {
    int limit = no_limit;
    for (const std::string& folder : folders) limit = std::min(limit, limit_of(folder));
    return limit;
}

}  // namespace

int control_group_processor_limit(std::string_view groups, std::string_view mounts) {
    int limit = no_limit;
    for (const ControlGroup& group : parse_control_groups(groups)) {
        const bool v2 = group.controllers.empty();
        if (!v2 && !names_controller(group.controllers, "cpu")) continue;
        limit = std::min(limit,
                         limit_in(group_folders(group, mounts, "cpu"), v2 ? v2_limit : v1_limit));
    }
    return limit;
}

int usable_processors() {
    const int affinity = affinity_processors();
    const int quota = control_group_processor_limit(file_text("/proc/self/cgroup"),
                                                    file_text("/proc/self/mountinfo"));
    return quota < affinity ? quota : affinity;
}

}  // namespace tumbril::core
