// Private views of the file system: the process's own memory group limited by a tmpfs over the
// hierarchy's folder, so the program reads a limit that no real group sets; /proc/meminfo
// covered by a copy; the root mounted again read-only.
#include "private_views.h"

#include "program_run.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

// The hierarchy of the memory controller: its group path and whether it is v1.
bool memory_group(std::string& path, bool& v1) {
    std::istringstream lines(read_file("/proc/self/cgroup"));
    std::string v2_path;
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        if (controllers.find(",memory,") != std::string::npos) {
            path = line.substr(second + 1);
            v1 = true;
            return true;
        }
        if (controllers == ",,") v2_path = line.substr(second + 1);
    }
    path = v2_path;
    v1 = false;
    return !path.empty();
}

// The mount point and root of the hierarchy's first mount.
bool hierarchy_mount(bool v1, std::string& point, std::string& root) {
    std::istringstream lines(read_file("/proc/self/mountinfo"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, options, field;
        fields >> id >> parent >> device >> root >> point >> options;
        while (fields >> field && field != "-") {
        }
        std::string type, source, super_options;
        fields >> type >> source >> super_options;
        const bool memory = ("," + super_options + ",").find(",memory,") != std::string::npos;
        if (v1 ? type == "cgroup" && memory : type == "cgroup2") return true;
    }
    return false;
}

// Root may make a mount namespace at once; anyone else first a user namespace, mapped onto
// itself so that the files it makes have an owner.
bool enter_mount_namespace() {
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0) return true;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    write_file("/proc/self/setgroups", "deny");
    write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    return true;
}

}  // namespace

bool enter_limited_memory_group(long bytes) {
    std::string path, point, root;
    bool v1 = false;
    if (!memory_group(path, v1) || !hierarchy_mount(v1, point, root)) return false;
    if (root != "/" && path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
    if (!enter_mount_namespace()) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount("tmpfs", point.c_str(), "tmpfs", 0, "mode=755") != 0) return false;
    const std::string group = point + path;
    std::error_code error;
    std::filesystem::create_directories(group, error);
    if (error) return false;
    const std::string limit = std::to_string(bytes) + "\n";
    write_file(group + (v1 ? "/memory.limit_in_bytes" : "/memory.max"), limit);
    write_file(group + (v1 ? "/memory.usage_in_bytes" : "/memory.current"), "0\n");
    return std::ifstream(group + (v1 ? "/memory.limit_in_bytes" : "/memory.max")).good();
}

bool enter_limited_system_memory(long bytes) {
    std::istringstream lines(read_file("/proc/meminfo"));
    std::string copy;
    bool replaced = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            line = "MemAvailable:   " + std::to_string(bytes / 1024) + " kB";
            replaced = true;
        }
        copy += line + "\n";
    }
    if (!replaced || !enter_mount_namespace()) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    char name[] = "meminfo-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return false;
    const bool written = write(fd, copy.data(), copy.size()) == static_cast<ssize_t>(copy.size());
    close(fd);
    const bool bound = written && mount(name, "/proc/meminfo", nullptr, MS_BIND, nullptr) == 0;
    unlink(name);
    return bound && read_file("/proc/meminfo") == copy;
}

bool enter_read_only_root() {
    struct statvfs root = {};
    if (statvfs("/", &root) != 0 || !enter_mount_namespace()) return false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // A mount that a user namespace took over keeps its own flags: they are given again.
    unsigned long kept = 0;
    for (const auto& [flag, mount_flag] :
         {std::pair<unsigned long, unsigned long>{ST_NOSUID, MS_NOSUID},
          {ST_NODEV, MS_NODEV},
          {ST_NOEXEC, MS_NOEXEC},
          {ST_NOATIME, MS_NOATIME},
          {ST_NODIRATIME, MS_NODIRATIME},
          {ST_RELATIME, MS_RELATIME}})
        if ((root.f_flag & flag) != 0) kept |= mount_flag;
    if (mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | kept, nullptr) != 0)
        return false;
    return statvfs("/", &root) == 0 && (root.f_flag & ST_RDONLY) != 0;
}
