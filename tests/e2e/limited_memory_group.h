// A memory limit on the process's own control group, without touching the system's groups.
#ifndef TUMBRIL_TESTS_LIMITED_MEMORY_GROUP_H
#define TUMBRIL_TESTS_LIMITED_MEMORY_GROUP_H

// In a mount namespace of its own, covers the folder of the hierarchy that holds the memory
// controller (v1, else v2) with an empty one, in which the calling process's group (the path
// /proc/self/cgroup names) has a limit of `bytes` and no usage. For a child before its exec;
// false when the system allows no such namespace.
bool enter_limited_memory_group(long bytes);

#endif
