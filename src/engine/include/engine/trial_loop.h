// The trial loop: make each throw (at random, or the next combination with its echo) and
// tally it, over one window of throws.
#ifndef TUMBRIL_ENGINE_TRIAL_LOOP_H
#define TUMBRIL_ENGINE_TRIAL_LOOP_H

#include "core/destination.h"
#include "core/workers.h"
#include "core/run_arrays.h"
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

// What every run of the trial loop works on: the engine's own state, which the engine makes
// once (engine.h) and hands to the loop.
struct TrialContext {
    const RunSettings& settings;
    RunTables& tables;
    RandomSource& random;  // goes on unbroken across the runs of the loop
    core::Destination& console;  // the echo of systematic mode
    core::MemoryBudget& budget;  // the threads' stacks and own tables come out of it
    // The threads a statistical run may use: a run uses no more than its work pays for. The
    // results are the same for every number.
    ThreadPlan threads;
    // The lanes' implementation for the throws, chosen by the engine's maker; the results are
    // the same on every path.
    BulkPath lanes = BulkPath::portable;
    double faces = static_cast<double>(settings.face_count);  // formed once, for the face map
    // Whether the fastest lanes, which count faces less one, may take these faces.
    bool floor_plus_one = face_is_floor_plus_one(faces);
    std::vector<ThreadScratch> scratch = {};                 // one per thread used so far
    core::Workers workers{budget};  // the run's threads, started once, on first need
};

class HighestDieCounts;  // the at-least counts' memory, counting by highest die

// Makes and tallies the throws of the window through the fast paths.
void run_trials(TrialContext& context, TrialWindow window);
// The same counting by highest die into `highest`, the at-least table's memory taken out of
// the run's tables (highest_die_counts.h): the form in which the engine keeps the counts from
// its first run of the loop to its last.
void run_trials(TrialContext& context, TrialWindow window, HighestDieCounts& highest);
// The literal loop the fast paths are tested against: next_combination and echo_combination,
// or random_throw; then tally_throw.
void run_trials_plain(TrialContext& context, TrialWindow window);

}  // namespace tumbril::engine

#endif
