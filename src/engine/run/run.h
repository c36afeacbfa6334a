// The run object: one per run of the engine, made from the settings once, that owns the run's
// tables, its random source (which goes on unbroken from batch to batch), its lane path and
// its threads, and runs the batches over them until they are settled.
#ifndef TUMBRIL_ENGINE_RUN_H
#define TUMBRIL_ENGINE_RUN_H

#include "automatic/convergence.h"
#include "core/destination.h"
#include "core/run_arrays.h"
#include "engine/engine.h"
#include "engine/lane_path.h"
#include "engine/settings.h"
#include "random/random_source.h"
#include "tables/run_tables.h"
#include "threads/run_threads.h"

#include <cstdint>

namespace tumbril::engine {

class Run {
public:
    // Allocates the run's arrays out of the budget in their fixed order (allocate_run_tables:
    // failure 179 or 41) and seeds the random source in statistical mode. The echo and the
    // progress lines go to `console`; a statistical run uses the lane path `lane_path` (which
    // this processor must run, lane_path_available) and the threads `plan` allows (the run's
    // one thread plan, made once by the engine's entry: plan_threads, threads/thread_plan.h).
    Run(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
        const LanePath& lane_path, ThreadPlan plan);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // The batches, each followed by the pass over the tables, until a check finds them
    // settled; then the tables the results files read. Once only: the tables count every
    // throw since the start, so a second run is a fault of the program, which ends the process
    // with a message (core/program_fault.h) in every build.
    EngineResult run();

private:
    friend struct RunSeam;  // the tests' way in (run_seam.h)

    // One batch through the fast paths: the whole enumeration in systematic mode, the throws
    // at random in statistical mode.
    void batch(Batch batch);
    // Statistical mode's batch of `throws` throws on the lane path `lane_path` (the exact one
    // for faces it would not map exactly, lane_path_for_faces). The random source ends as
    // after that many random_throw calls, whatever the number of threads; the throw itself is
    // left undefined. An interrupt cuts it short; the caller then reports.
    void random_batch(int64_t throws, const LanePath& lane_path);

    const RunSettings settings_;
    RunTables tables_;
    // Formed from the counts by highest die once the run is settled.
    core::RunArray<int32_t> at_least_counts_;
    RandomSource random_;
    core::Destination& console_;
    const LanePath& lane_path_;  // the results are the same on every path
    double faces_;               // F as a double, formed once, for the face map
    // Whether these faces are safe for the lanes that form a face as floor + 1
    // (face_is_floor_plus_one).
    bool faces_safe_for_floor_plus_one_;
    RunThreads threads_;
    bool ran_ = false;
};

}  // namespace tumbril::engine

#endif
