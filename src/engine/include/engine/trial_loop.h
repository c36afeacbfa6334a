// The trial loop: make each throw (at random, or the next combination with its echo) and
// tally it, over one window of throws.
#ifndef TUMBRIL_ENGINE_TRIAL_LOOP_H
#define TUMBRIL_ENGINE_TRIAL_LOOP_H

#include "core/destination.h"
#include "core/run_arrays.h"
#include "core/workers.h"
#include "engine/lane_path.h"
#include "engine/random_source.h"
#include "engine/run_tables.h"
#include "engine/settings.h"
#include "engine/thread_work.h"

#include <cstdint>
#include <vector>

namespace tumbril::engine {

// The throws first .. last (both included, numbered from 1 over the whole run) of one run of
// the trial loop; none when last is below first.
struct TrialWindow {
    int32_t first;
    int32_t last;
};

// What one thread of a statistical run counts into besides the run's tables: allocated on
// first use out of the run's budget, all zeros between runs of the trial loop.
struct ThreadScratch {
    core::RunArray<int32_t> lane_copies;  // each lane's own copy of small tables
    core::RunArray<int32_t> own_counts;   // the thread's own copy of larger ones
};

// The run's threads and what each counts into: started once, on first need, and kept from one
// run of the trial loop to the next, with the plan that says how many the work pays for. The
// threads' stacks and copies come out of `budget`.
struct RunThreads {
    RunThreads(core::MemoryBudget& run_budget, ThreadPlan thread_plan)
        : budget(run_budget), plan(thread_plan), workers(run_budget) {}
    core::MemoryBudget& budget;
    ThreadPlan plan;  // the results are the same for every plan
    core::Workers workers;
    std::vector<ThreadScratch> scratch;  // one per thread used so far
};

class HighestDieCounts;  // the at-least counts' memory, counting by highest die

// One run's trial loop and everything it works on: the plan, the tables, the random source
// (which goes on unbroken across the runs of the loop), the lane path and the threads. Made
// once per run by the engine (engine.h); every run of the loop is one of its calls.
class TrialRun {
public:
    // Allocates the run's arrays out of the budget in their fixed order (allocate_run_tables:
    // failure 179 or 41) and seeds the random source in statistical mode. The echo goes to
    // `console`; a statistical run uses up to `thread_limit` threads and the lane path
    // `lane_path` (which this processor must run, lane_path_available).
    TrialRun(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
             int thread_limit, const LanePath& lane_path);
    TrialRun(const TrialRun&) = delete;
    TrialRun& operator=(const TrialRun&) = delete;

    // Makes and tallies the throws of the window through the fast paths, counting by highest
    // die into `highest`, the at-least table's memory taken out of the run's tables
    // (highest_die_counts.h): the form in which the engine keeps the counts from its first run
    // of the loop to its last.
    void trials(TrialWindow window, HighestDieCounts& highest);
    // The same on the run's tables, at-least counts before and after.
    void trials(TrialWindow window);
    // The literal loop the fast paths are tested against: next_combination and
    // echo_combination, or random_throw; then tally_throw.
    void trials_plain(TrialWindow window);
    // Statistical mode's fast path alone: `throws` random throws on the lane path `lane_path`
    // (the exact one for faces it would not map exactly, lane_path_for_faces), counted into
    // `highest` and the sums. The
    // random source ends as after that many random_throw calls, whatever the number of
    // threads; the throw itself is left undefined. An interrupt cuts it short; the caller then
    // reports.
    void random_trials(HighestDieCounts& highest, int64_t throws, const LanePath& lane_path);

    const RunSettings& settings() const { return settings_; }
    RunTables& tables() { return tables_; }
    const RunTables& tables() const { return tables_; }
    const LanePath& lane_path() const { return lane_path_; }
    RunThreads& threads() { return threads_; }
    // The random source where the next throw starts; tests set it to a state of their choice.
    RandomSource& random() { return random_; }

private:
    const RunSettings settings_;
    RunTables tables_;
    RandomSource random_;
    core::Destination& console_;  // the echo of systematic mode
    const LanePath& lane_path_;   // the results are the same on every path
    double faces_;                // F as a double, formed once, for the face map
    // Whether the fastest lanes, which count faces less one, may take these faces.
    bool floor_plus_one_;
    RunThreads threads_;
};

}  // namespace tumbril::engine

#endif
