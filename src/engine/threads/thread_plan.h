// The one planner of a run's threads: how much work pays for a thread of its own, how each kind
// of work is cut among the threads, and what a thread whose scratch the budget cannot hold
// costs. Every tuning of the split stands here, each with what was measured for it. The run's
// entry makes the plan once (plan_threads); the throws, the split of each throw's dice, the
// pass and the threads' scratch take their decisions here. None changes a result, only the
// speed.
#ifndef TUMBRIL_ENGINE_THREAD_PLAN_H
#define TUMBRIL_ENGINE_THREAD_PLAN_H

#include "engine/settings.h"

#include <cstddef>
#include <cstdint>

namespace tumbril::engine {

// The least work for a thread of its own: about two milliseconds of reals on one core, against
// some 50 microseconds to start and join a thread (10^6 throws of two dice run no faster on
// two threads; 2.2 * 10^6 already take 0.8 of the time).
inline constexpr int64_t default_reals_per_thread = int64_t{1} << 21;

// The least entries of the probability tables for a thread of their own in the pass after
// each batch. Measured on 15 quiet processors with the pass's vector kernels,
// automatic runs of one die: 600000 faces (1.2 * 10^6 entries) took 1.09 times as long on two
// threads as on one, 10^6 faces (2 * 10^6) 0.95 times on three, 2 * 10^6 faces 0.82 times on
// seven; handing out a job costs tens of microseconds there, a pass of 4 * 10^5 entries on
// one thread some 100.
inline constexpr int64_t default_table_entries_per_thread = 640000;

// Handing the work to the run's waiting threads and waiting for them costs about as much as
// this many reals on one core, some 60 microseconds: bench/hand_out_bench.cpp took 11 to 115
// microseconds for a hand-out to 2 to 8 threads on 15 busy processors.
inline constexpr int64_t hand_out_reals = int64_t{1} << 16;

// Jumps ahead cost about a microsecond, so pieces can be small: 32 a thread end 10^9 throws
// of 2d6 on 15 processors 4% sooner than 8 did, and 64 no sooner than 32.
inline constexpr int64_t pieces_per_thread = 32;

// Small tables get one copy per lane: consecutive increments of one entry would otherwise
// wait for each other's stores (2d6 has 11 sums). bench/throws_bench.cpp measures the limit.
// A limit of 1024 (own copies for 1d1000 as well) made no difference.
inline constexpr int32_t lane_copy_limit = 256;
// The table by (highest die, sum) may take the room of both: 10d6 has 6 x 51 entries.
inline constexpr int64_t joint_table_limit = 2 * lane_copy_limit;
// The most entries (of 4 bytes: 1 MiB) that tables of counts may have and still stay within
// the caches while a run counts into them.
inline constexpr int64_t cached_table_entries = int64_t{1} << 18;
// Larger tables get one copy per thread up to that many entries; beyond it, threads count into
// the run's tables with atomic increments.
inline constexpr int64_t own_copy_limit = cached_table_entries;
// Tables of more entries than that, both together, lie beyond the caches: the throws into
// them wait for memory at every count and look at the interrupt flag more often.
inline constexpr size_t entries_within_caches = size_t{cached_table_entries};

// How a run spreads its work over threads: at most `limit`, and a thread only for as much work
// as pays for one (tests lower the thresholds, so that small runs use every thread).
struct ThreadPlan {
    int limit = 1;
    int64_t reals_per_thread = default_reals_per_thread;
    int64_t table_entries_per_thread = default_table_entries_per_thread;
};

// The plan of a run of these settings, made once by the run's entry: as many threads as the
// processors the process may use, where some batch of the run has work for a second one (only
// then are the processors asked), and one otherwise.
ThreadPlan plan_threads(const RunSettings& settings);

// How a batch of throws is cut among threads: a share of the throws each, or a share of every
// throw's dice each (few throws of many dice).
enum class ThrowsCut { across_throws, across_dice };
struct ThrowsSplit {
    ThrowsCut cut;
    int threads;
};
// The split of `throws` throws of `dice` dice (one die or more).
ThrowsSplit split_throws(const ThreadPlan& plan, int64_t throws, int32_t dice);

// The threads of the pass over the probability tables, of `entries` entries in all.
int pass_threads(const ThreadPlan& plan, int64_t entries);

// The pieces of `units` throws (or dice) of `reals_per_unit` reals each for `threads` threads
// (statistical/pieces.h): a few for each thread, each at least a 32nd of a thread's least work.
int64_t pieces_for(const ThreadPlan& plan, int64_t units, int64_t reals_per_unit, int threads);

// How many of the `wanted` threads of a batch count its throws, where thread i counts only
// with its scratch: `scratch_within_budget(i)` takes what thread i's scratch lacks out of the
// budget and says whether it could. The first thread whose scratch cannot be had is a thread
// less, and so are those after it, never a failure; the first thread counts whatever the
// budget says, with what it cannot count without taken beyond it
// (`least_scratch_beyond_budget()`).
template <typename WithinBudget, typename BeyondBudget>
int threads_with_scratch(int wanted, WithinBudget scratch_within_budget,
                         BeyondBudget least_scratch_beyond_budget) {
    for (int thread = 0; thread < wanted; ++thread) {
        if (scratch_within_budget(thread)) continue;
        if (thread > 0) return thread;
        least_scratch_beyond_budget();
        return 1;
    }
    return wanted;
}

}  // namespace tumbril::engine

#endif
