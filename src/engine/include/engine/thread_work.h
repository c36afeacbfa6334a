// How much work pays for a thread of its own.
#ifndef TUMBRIL_ENGINE_THREAD_WORK_H
#define TUMBRIL_ENGINE_THREAD_WORK_H

#include "engine/settings.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// The least work for a thread of its own: about two milliseconds of reals on one core, against
// some 50 microseconds to start and join a thread (10^6 throws of two dice run no faster on
// two threads; 2.2 * 10^6 already take 0.8 of the time).
inline constexpr int64_t default_reals_per_thread = int64_t{1} << 21;

// The least entries of the probability tables for a thread of their own in the pass after
// each run of the trial loop: about a quarter of a millisecond of the pass. Measured on 15
// busy processors: cut among threads at 2^17 or 2^18 entries each, automatic 1d200000 (4 * 10^5
// entries) took 1.0 to 1.3 times as long as on one thread, handing out a job costing tens of
// microseconds there; automatic 1d2000000 took 0.8 times as long at 2^19 entries each.
inline constexpr int64_t default_table_entries_per_thread = int64_t{1} << 19;

// How a run spreads its work over threads: at most `limit`, and a thread only for as much work
// as pays for one (tests lower the thresholds, so that small runs use every thread).
struct ThreadPlan {
    int limit = 1;
    int64_t reals_per_thread = default_reals_per_thread;
    int64_t table_entries_per_thread = default_table_entries_per_thread;
};

// Threads worth using for throws of `reals` reals, and for a pass over `entries` entries.
int threads_for_reals(const ThreadPlan& plan, int64_t reals);
int threads_for_entries(const ThreadPlan& plan, int64_t entries);

// Whether a statistical run of these settings has work for a second thread in any run of its
// trial loop: only then is it worth asking how many processors there are.
bool worth_more_threads(const RunSettings& settings);

}  // namespace tumbril::engine

#endif
