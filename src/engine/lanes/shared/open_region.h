// What every target's region needs before its begin.h defines its macros: no region open
// (closed_region.h), and the standard headers that the shared loops use, which they cannot
// include themselves inside the target's namespace. Internal to the lanes. No include guard.
#include "lanes/shared/closed_region.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
