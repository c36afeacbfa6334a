// How a statistical run counts its throws: which tables, and where each thread counts them
// (copies per lane, a copy of the thread's own, or the run's tables themselves), so that the
// counts added up are the same for any number of threads. Internal to the engine.
#ifndef TUMBRIL_ENGINE_COUNTING_PLAN_H
#define TUMBRIL_ENGINE_COUNTING_PLAN_H

#include "core/run_arrays.h"
#include "lanes/lanes.h"
#include "statistical/throw_extremes.h"
#include "tables/highest_die_counts.h"
#include "threads/run_threads.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tumbril::engine {

// How a run counts its throws. One die: its face is both the highest die and the sum, so only
// the sums are counted and the highest-die counts are a copy of them. Few faces and sums: one
// table by (highest die, sum), split into both tables at the end. Otherwise both tables.
enum class Layout { sums_only, joint, both };
// Where one thread counts one table.
enum class Where { lane_copies, own_copy, in_place, shared };

struct Counting {
    Layout layout;
    int table_count;
    Where where[2];
    int64_t size[2];  // entries of each table (a lane's copy, for lane copies)
};

// The run's counts as the fast paths count them: by highest die and by sum.
struct RunCounts {
    HighestDieCounts& highest;
    std::span<int32_t> sums;
};

// The plan for `dice` dice on the run's tables and `threads` threads.
Counting counting_for(const RunCounts& t, int32_t dice, int threads);
// The scratch of threads 0 .. wanted - 1, allocated where missing; returns how many threads
// have what they need, as the thread plan counts them (threads_with_scratch,
// threads/thread_plan.h). Where even thread 0's lane copies do not fit (64 KiB), it takes them
// beyond the budget, as the tables of any run that fits have always had them, and counts
// without copies of its own.
int prepare_scratch(std::vector<ThreadScratch>& scratch, core::MemoryBudget& budget, int wanted,
                    const Counting& c);
// The tables one thread counts into.
LaneTally tally_for(const Counting& c, const RunCounts& t, ThreadScratch& scratch);
// A thread's counts, made on `lanes` lanes, into the run's tables; its copies are all zeros
// again afterwards.
void merge(const Counting& c, const LaneTally& tally, const RunCounts& t, int lanes);
// One throw of lane 0 into every table of the tally.
void count_throw(const LaneTally& tally, const Extremes& throw_found, int32_t dice);

}  // namespace tumbril::engine

#endif
