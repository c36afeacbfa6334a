// The memory the control groups leave the process, read from folders laid out as the system
// lays out its groups, and the arrays' allocation decision that it bounds.
#include "core/control_group_memory.h"
#include "core/control_groups.h"
#include "core/file_numbers.h"
#include "core/run_arrays.h"
#include "core/run_arrays_seam.h"

#include "fake_group_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace tumbril::core;

namespace {

constexpr uint64_t mib = uint64_t{1} << 20;
constexpr uint64_t unlimited = ~uint64_t{0};

std::string bytes(uint64_t count) { return std::to_string(count) + "\n"; }

// This machine's mounts, with /sys/fs/cgroup moved to `root`: v1 hierarchies, each controller
// (and the systemd names) on a mount of its own, and the v2 hierarchy beside them; one mount
// carries an optional field before the separator.
std::string hybrid_mounts(const std::string& root) {
    return "27 1 0:30 / / rw,relatime shared:1 - overlay overlay rw\n"
           "36 27 0:32 / " +
           root +
           " rw,relatime - tmpfs tmpfs rw,mode=755\n"
           "37 36 0:33 / " +
           root +
           "/cpu rw,relatime - cgroup cgroup rw,cpu\n"
           "45 36 0:41 / " +
           root +
           "/systemd rw,relatime - cgroup cgroup rw,name=systemd\n"
           "40 36 0:36 / " +
           root +
           "/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
           "46 36 0:42 / " +
           root + "/unified rw,relatime - cgroup2 cgroup2 rw\n";
}
// This machine's groups: its own memory group two levels down, the root everywhere else.
const std::string hybrid_groups =
    "9:name=systemd:/\n5:devices:/\n4:memory:/process_api/d927\n1:cpu:/\n0::/\n";

// A v2 hierarchy mounted at `root`, as on a machine with the unified layout.
std::string unified_mounts(const std::string& root) {
    return "30 25 0:26 / " + root +
           " rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
           "rw,nsdelegate,memory_recursiveprot\n";
}

// The numbers of the system's files: a value that does not fit, or a word, is no number (and
// so no limit); a key is a whole word at the start of its line.
TEST(FileNumbers, LeadingAndKeyedNumbers) {
    const std::optional<uint64_t> none;
    EXPECT_EQ(leading_number("123\n"), 123u);
    EXPECT_EQ(leading_number("  7 kB"), 7u);
    EXPECT_EQ(leading_number("18446744073709551615"), unlimited);
    EXPECT_EQ(leading_number("18446744073709551616"), none);
    EXPECT_EQ(leading_number("max\n"), none);
    EXPECT_EQ(leading_number("-1\n"), none);
    EXPECT_EQ(leading_number(""), none);
    EXPECT_EQ(keyed_number("MemTotal:  5 kB\nMemAvailable:   812 kB\n", "MemAvailable:"), 812u);
    EXPECT_EQ(keyed_number("inactive_file_x 5\ninactive_file 7", "inactive_file"), 7u);
    EXPECT_EQ(keyed_number("total_inactive_file 9\n", "inactive_file"), none);
    EXPECT_EQ(keyed_number("inactive_file\n", "inactive_file"), none);
}

// The folders of a group under a mount whose root may be a group itself (a container's).
TEST(ControlGroups, FoldersAreTakenRelativeToTheMountsRoot) {
    struct Case {
        const char* mount_root;
        const char* path;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"/", "/", {"/m"}},
        {"/", "/a/b", {"/m/a/b", "/m/a", "/m"}},
        {"/docker/x", "/docker/x", {"/m"}},
        {"/docker/x", "/docker/x/job", {"/m/job", "/m"}},
        {"/docker/x", "/docker/xy", {}},  // a sibling whose name begins alike
        {"/docker/x", "/other", {}},      // outside the mount: not shown
    };
    for (const Case& c : cases) {
        const std::string mounts =
            std::string("40 36 0:36 ") + c.mount_root + " /m rw - cgroup cgroup rw,memory\n";
        EXPECT_EQ(group_folders({"memory", c.path}, mounts, "memory"), c.folders)
            << c.mount_root << " " << c.path;
    }
    const std::string v2 = "30 25 0:26 /a /u rw - cgroup2 cgroup2 rw\n";
    EXPECT_EQ(group_folders({"", "/a/b"}, v2, "memory"), (std::vector<std::string>{"/u/b", "/u"}));
    EXPECT_TRUE(group_folders({"cpu", "/a"}, v2, "cpu").empty()) << "v1 group, v2 mount only";
}

TEST(ControlGroupMemory, Version2MarginsAlongThePath) {
    FakeGroupFolder f;
    const std::string mounts = unified_mounts(f.root.string());
    const std::string groups = "0::/user.slice/run.scope\n";
    EXPECT_EQ(control_group_memory_left(groups, mounts), unlimited) << "no files: no limit";
    f.write("user.slice/run.scope/memory.max", "max\n");
    f.write("user.slice/run.scope/memory.current", bytes(900 * mib));
    EXPECT_EQ(control_group_memory_left(groups, mounts), unlimited) << "max is no limit";
    f.write("user.slice/run.scope/memory.max", bytes(1000 * mib));
    EXPECT_EQ(control_group_memory_left(groups, mounts), 100 * mib);
    f.write("user.slice/run.scope/memory.stat",
            "active_file 8192\ninactive_file " + bytes(300 * mib) + "inactive_anon 4096\n");
    EXPECT_EQ(control_group_memory_left(groups, mounts), 400 * mib) << "reclaimable cache is free";
    f.write("user.slice/memory.max", bytes(2000 * mib));
    f.write("user.slice/memory.current", bytes(1800 * mib));
    EXPECT_EQ(control_group_memory_left(groups, mounts), 200 * mib) << "a parent's margin holds";
    f.write("user.slice/memory.stat", "inactive_file " + bytes(1900 * mib));
    EXPECT_EQ(control_group_memory_left(groups, mounts), 400 * mib) << "cache beyond the usage";
    f.write("user.slice/run.scope/memory.current", bytes(1200 * mib));
    f.write("user.slice/run.scope/memory.stat", "inactive_file 0\n");
    EXPECT_EQ(control_group_memory_left(groups, mounts), 0u) << "usage beyond the limit";
    EXPECT_EQ(control_group_memory_left(groups, ""), unlimited) << "no mount: no limit";
}

TEST(ControlGroupMemory, Version1LimitsOnThisMachinesLayout) {
    FakeGroupFolder f;
    const std::string mounts = hybrid_mounts(f.root.string());
    const std::string group = "memory/process_api/d927/";
    const std::string none = "9223372036854771712\n";
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), unlimited) << "no files";
    f.write(group + "memory.limit_in_bytes", none);
    f.write(group + "memory.usage_in_bytes", bytes(250 * mib));
    f.write(group + "memory.stat", "inactive_file 1\nhierarchical_memory_limit " + none +
                                       "total_inactive_file " + bytes(50 * mib));
    f.write("memory/memory.limit_in_bytes", none);
    f.write("memory/memory.usage_in_bytes", bytes(20000 * mib));
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), unlimited) << "none, all along";
    f.write(group + "memory.stat", "hierarchical_memory_limit " + bytes(1000 * mib) +
                                       "total_inactive_file " + bytes(50 * mib));
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), 800 * mib)
        << "a limit set above the group, the cache of the group and those below left out";
    f.write(group + "memory.stat",
            "hierarchical_memory_limit " + none + "inactive_file " + bytes(100 * mib));
    f.write("memory/process_api/memory.limit_in_bytes", bytes(600 * mib));
    f.write("memory/process_api/memory.usage_in_bytes", bytes(500 * mib));
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), 100 * mib)
        << "the parent's own margin, its folder read";
    f.write(group + "memory.limit_in_bytes", bytes(200 * mib));
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), 50 * mib)
        << "the group's own limit, less its usage without the inactive cache";
    // The other hierarchies' folders hold no memory files that count.
    f.write("cpu/process_api/d927/memory.limit_in_bytes", bytes(1 * mib));
    f.write("unified/memory.max", bytes(1 * mib));
    EXPECT_EQ(control_group_memory_left(hybrid_groups, mounts), 50 * mib);
}

// The allowance is the least of what the address space, the system and the groups leave, less
// the margin the program keeps for itself; each bound alone holds.
TEST(MemoryAllowance, TheLeastOfTheBoundsLessTheProgramsOwnMargin) {
    struct Case {
        MemoryLimits limits;
        uint64_t allowance;
    };
    const Case cases[] = {
        {{unlimited, unlimited, unlimited}, unlimited}, {{unlimited, 70 * mib, unlimited}, 6 * mib},
        {{70 * mib, unlimited, unlimited}, 6 * mib},    {{unlimited, unlimited, 70 * mib}, 6 * mib},
        {{100 * mib, 80 * mib, 90 * mib}, 16 * mib},    {{90 * mib, 100 * mib, 80 * mib}, 16 * mib},
        {{80 * mib, 90 * mib, 100 * mib}, 16 * mib},    {{unlimited, 64 * mib, unlimited}, 0},
        {{unlimited, 10 * mib, unlimited}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memory_allowance(c.limits), c.allowance)
            << c.limits.address_space_left << " " << c.limits.system_available << " "
            << c.limits.group_left;
}

// The system's available memory is its MemAvailable line, in KiB; a system whose file has
// none sets no bound.
TEST(MemoryAllowance, SystemsAvailableMemoryFromItsMeminfoLine) {
    EXPECT_EQ(system_memory_available("MemTotal:       16384000 kB\nMemFree:           10240 kB\n"
                                      "MemAvailable:      71680 kB\nBuffers:   5 kB\n"),
              70 * mib);
    EXPECT_EQ(system_memory_available("MemTotal:       16384000 kB\nMemFree:    10240 kB\n"),
              unlimited);
    EXPECT_EQ(system_memory_available(""), unlimited);
}

// The margin a group leaves bounds the arrays of the run: within it they are allocated, beyond
// it the run ends with failure 41 before the system's killer is reached.
TEST(ControlGroupMemory, ArraysBeyondTheGroupsMarginAre41) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The folder goes before the death test: its child runs this test again from the start
    // and ends through _exit, which runs no destructor.
    const uint64_t left = [] {
        FakeGroupFolder f;
        f.write("job/memory.max", bytes(512 * mib));
        f.write("job/memory.current", bytes(256 * mib));
        return control_group_memory_left("0::/job\n", unified_mounts(f.root.string()));
    }();
    ASSERT_EQ(left, 256 * mib);
    MemoryBudget budget{memory_allowance(left), 0};
    ASSERT_LT(*budget.allowance, left) << "some memory stays for the program itself";
    ASSERT_GT(*budget.allowance, 100 * mib);
    RunArray<double> within = allocate_run_array<double>(budget, 100 * mib / sizeof(double));
    EXPECT_EQ(within.size(), 100 * mib / sizeof(double));
    EXPECT_EXIT(allocate_run_array<double>(budget, 150 * mib / sizeof(double)),
                testing::ExitedWithCode(41), "insufficient virtual memory");
}

}  // namespace
