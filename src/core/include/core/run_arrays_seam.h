// For the tests: the allowance for limits given, and the system's available memory read from a
// text given, where the program measures its own. The program itself calls them only within
// run_arrays.cpp.
#ifndef TUMBRIL_CORE_RUN_ARRAYS_SEAM_H
#define TUMBRIL_CORE_RUN_ARRAYS_SEAM_H

#include "core/run_arrays.h"

#include <cstdint>
#include <string_view>

namespace tumbril::core {

// What bounds the memory of a process, in bytes (~0 for no bound).
struct MemoryLimits {
    uint64_t address_space_left;  // its address-space limit less what it has mapped
    uint64_t system_available;    // what the system has available for new work
    uint64_t group_left;          // what its control groups leave it
};
// What a process under `limits` may use in all: the least of them, less a margin kept for the
// program itself.
uint64_t memory_allowance(const MemoryLimits& limits);
// The system's available memory as /proc/meminfo's text `meminfo` shows it; ~0 when it does
// not say.
uint64_t system_memory_available(std::string_view meminfo);
// The same allowance for this process, whose control groups leave it `group_left` bytes: its
// own address space and the system's /proc/meminfo are read.
uint64_t memory_allowance(uint64_t group_left);

}  // namespace tumbril::core

#endif
