// The rows of the lane paths, one a target file, each in a namespace of the target's own.
// Internal to the engine.
#ifndef TUMBRIL_ENGINE_LANES_TARGETS_H
#define TUMBRIL_ENGINE_LANES_TARGETS_H

#include "lanes.h"

namespace tumbril::engine {

namespace portable {
extern const LanePath lane_path;
}
#if defined(__x86_64__)
namespace avx2 {
extern const LanePath lane_path;
}
namespace avx512 {
extern const LanePath lane_path;
}
// The AVX-512 kernels compiled a second time over an emulation of their intrinsics, so that a
// processor without AVX-512 runs them too: for the tests only, never in the program's table.
namespace avx512_emulated {
extern const LanePath lane_path;
}
#endif

}  // namespace tumbril::engine

#endif
