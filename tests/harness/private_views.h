// Private views of the file system for a child before its exec: a memory limit on the
// process's own control group, less memory available to the system, a root that is
// read-only; all without touching the system's groups or files.
#ifndef TUMBRIL_TESTS_PRIVATE_VIEWS_H
#define TUMBRIL_TESTS_PRIVATE_VIEWS_H

// In a mount namespace of its own, covers the folder of the hierarchy that holds the memory
// controller (v1, else v2) with an empty one, in which the calling process's group (the path
// /proc/self/cgroup names) has a limit of `bytes` and no usage. For a child before its exec;
// false when the system allows no such namespace.
bool enter_limited_memory_group(long bytes);

// In a mount namespace of its own, covers /proc/meminfo with a copy whose MemAvailable line
// says `bytes`, so that the system seems to have no more available. The copy is made in the
// working directory and unlinked once in place. For a child before its exec; false when the
// system allows no such namespace or mount.
bool enter_limited_system_memory(long bytes);

// In a mount namespace of its own, makes the root folder's file system read-only, so that
// nothing can be made in /. False when the system allows no such namespace or mount.
bool enter_read_only_root();

#endif
