// How much work pays for a thread of its own.
#ifndef TUMBRIL_ENGINE_THREAD_WORK_H
#define TUMBRIL_ENGINE_THREAD_WORK_H

#include "engine/settings.h"

#include <cstdint>

namespace tumbril::engine {

// The least work for a thread of its own: about two milliseconds of reals on one core, against
// some 50 microseconds to start and join a thread (10^6 throws of two dice run no faster on
// two threads; 2.2 * 10^6 already take 0.8 of the time).
inline constexpr int64_t default_reals_per_thread = int64_t{1} << 21;

// Whether a statistical run of these settings has work for a second thread in any run of its
// trial loop: only then is it worth asking how many processors there are.
bool worth_more_threads(const RunSettings& settings);

}  // namespace tumbril::engine

#endif
