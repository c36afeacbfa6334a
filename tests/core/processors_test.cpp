// How many processors the program may use: the affinity mask, and control-group CPU quotas
// read from a folder laid out as the system lays out its groups and mounts them.
#include "core/processors.h"
#include "core/processors_seam.h"

#include "fake_group_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <sched.h>
#include <string>

using namespace tumbril::core;

namespace {

// A folder standing for /sys/fs/cgroup, and the mount that shows its groups: the v2 hierarchy
// at the folder itself, or the v1 hierarchy of `v1_controllers` at the folder's subfolder of
// that name.
struct GroupRoot {
    FakeGroupFolder folder;
    std::string mounts;
    explicit GroupRoot(const std::string& v1_controllers = "") {
        const std::string root = folder.root.string();
        mounts = v1_controllers.empty()
                     ? "30 25 0:26 / " + root + " rw,relatime - cgroup2 cgroup2 rw\n"
                     : "37 36 0:33 / " + root + "/" + v1_controllers +
                           " rw,relatime - cgroup cgroup rw," + v1_controllers + "\n";
    }
    void write(const std::string& relative, const std::string& text) const {
        folder.write(relative, text);
    }
    int limit(std::string_view groups) const {
        return control_group_processor_limit(groups, mounts);
    }
};

TEST(Processors, ControlGroupVersion2Quotas) {
    GroupRoot r;
    EXPECT_GE(r.limit("0::/\n"), INT_MAX / 2) << "no files: no quota";
    r.write("a/cpu.max", "max 100000\n");
    EXPECT_GE(r.limit("0::/a\n"), INT_MAX / 2) << "max is no quota";
    r.write("a/b/cpu.max", "150000 100000\n");
    EXPECT_EQ(r.limit("0::/a/b\n"), 2) << "1.5 processors round up";
    r.write("a/cpu.max", "50000 100000\n");
    EXPECT_EQ(r.limit("0::/a/b\n"), 1) << "a parent's smaller quota holds";
    r.write("c/cpu.max", "400000 100000\n");
    EXPECT_EQ(r.limit("0::/c\n"), 4);
    EXPECT_GE(control_group_processor_limit("0::/c\n", ""), INT_MAX / 2) << "no mount: no quota";
}

TEST(Processors, ControlGroupVersion1Quotas) {
    GroupRoot r("cpu,cpuacct");
    r.write("cpu,cpuacct/job/cpu.cfs_quota_us", "-1\n");
    r.write("cpu,cpuacct/job/cpu.cfs_period_us", "100000\n");
    const std::string groups = "4:memory:/job\n3:cpu,cpuacct:/job\n1:name=systemd:/\n";
    EXPECT_GE(r.limit(groups), INT_MAX / 2) << "-1 is no quota";
    r.write("cpu,cpuacct/job/cpu.cfs_quota_us", "250000\n");
    EXPECT_EQ(r.limit(groups), 3);
    GroupRoot alone("cpu");
    alone.write("cpu/other/cpu.cfs_quota_us", "100000\n");
    alone.write("cpu/other/cpu.cfs_period_us", "100000\n");
    EXPECT_EQ(alone.limit("2:cpu:/other\n"), 1);
    EXPECT_GE(alone.limit("2:cpuacct:/other\n"), INT_MAX / 2) << "cpuacct alone sets no quota";
}

// The affinity mask bounds the count: one processor gives one thread.
TEST(Processors, FollowTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    const int available = CPU_COUNT(&saved);
    EXPECT_LE(usable_processors(), available);
    EXPECT_GE(usable_processors(), 1);
    int first = 0;
    while (!CPU_ISSET(static_cast<size_t>(first), &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<size_t>(first), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usable_processors(), 1);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
