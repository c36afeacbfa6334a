// How many processors the process may use: the affinity mask, then the CPU quota of its
// control group, read along the path from its own group up to the root.
#include "core/processors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sched.h>
#include <sstream>
#include <string>

namespace tumbril::core {

namespace {

constexpr int no_limit = std::numeric_limits<int>::max();

int affinity_processors() {
    for (int size = 1024; size <= 65536; size *= 2) {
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
int quota_processors(double quota, double period) {
    if (!(quota > 0 && period > 0)) return no_limit;
    const double processors = std::ceil(quota / period);
    return processors < 1 ? 1 : processors > 65536 ? 65536 : static_cast<int>(processors);
}

// cgroup v2: "cpu.max" holds "max 100000" or "<quota> <period>".
int v2_limit(const std::string& folder) {
    std::ifstream file(folder + "/cpu.max");
    std::string quota;
    double period = 0;
    if (!(file >> quota >> period) || quota == "max") return no_limit;
    return quota_processors(std::atof(quota.c_str()), period);
}

// cgroup v1: the quota and the period in files of their own; -1 is no quota.
int v1_limit(const std::string& folder) {
    std::ifstream quota_file(folder + "/cpu.cfs_quota_us"), period_file(folder + "/cpu.cfs_period_us");
    double quota = 0, period = 0;
    if (!(quota_file >> quota) || !(period_file >> period)) return no_limit;
    return quota_processors(quota, period);
}

// The smallest limit of the group and of every group above it.
int limit_along(const std::string& root, std::string path, int (*limit_of)(const std::string&)) {
    int limit = no_limit;
    for (;;) {
        const int here = limit_of(root + path);
        if (here < limit) limit = here;
        if (path.empty() || path == "/") return limit;
        const size_t slash = path.find_last_of('/');
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

bool names_cpu_controller(const std::string& controllers) {
    size_t start = 0;
    for (;;) {
        const size_t comma = controllers.find(',', start);
        if (controllers.compare(start, comma - start, "cpu") == 0) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

}  // namespace

int control_group_processor_limit(std::string_view groups, const std::string& root) {
    std::istringstream lines{std::string(groups)};
    std::string line;
    int limit = no_limit;
    while (std::getline(lines, line)) {
        // "<id>:<controllers>:<path>"; v2 has id 0 and no controllers.
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        int here = no_limit;
        if (controllers.empty()) {
            here = limit_along(root, path, v2_limit);
        } else if (names_cpu_controller(controllers)) {
            for (const char* mount : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"}) {
                const int found = limit_along(root + mount, path, v1_limit);
                if (found < here) here = found;
            }
        }
        if (here < limit) limit = here;
    }
    return limit;
}

int usable_processors() {
    const int affinity = affinity_processors();
    std::ifstream file("/proc/self/cgroup");
    const std::string groups{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const int quota = control_group_processor_limit(groups, "/sys/fs/cgroup");
    return quota < affinity ? quota : affinity;
}

}  // namespace tumbril::core
