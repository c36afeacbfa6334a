// For the tests: the allowance for a given room in the control groups, where the program measures
// its own. The program itself calls it only within run_arrays.cpp.
#ifndef TUMBRIL_CORE_RUN_ARRAYS_SEAM_H
#define TUMBRIL_CORE_RUN_ARRAYS_SEAM_H

#include "core/run_arrays.h"

namespace tumbril::core {

// What a process whose control groups leave it `group_left` bytes may use in all: no more than
// its address-space limit and the memory the system has available allow either, less a margin
// kept for the program itself.
uint64_t memory_allowance(uint64_t group_left);

}  // namespace tumbril::core

#endif
