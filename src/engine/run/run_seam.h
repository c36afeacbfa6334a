// For the tests, benchmarks and fuzz targets: the run's parts, its batches one at a time, and
// the literal loop that the fast paths are held to. The program never calls them.
#ifndef TUMBRIL_ENGINE_RUN_SEAM_H
#define TUMBRIL_ENGINE_RUN_SEAM_H

#include "run/run.h"

namespace tumbril::engine {

struct RunSeam {
    static const RunSettings& settings(const Run& run) { return run.settings_; }
    static RunTables& tables(Run& run) { return run.tables_; }
    static const RunTables& tables(const Run& run) { return run.tables_; }
    // The at-least counts once the run has ended (empty before).
    static const core::RunArray<int32_t>& at_least_counts(const Run& run) {
        return run.at_least_counts_;
    }
    // The random source where the next throw starts; tests set it to a state of their choice.
    static RandomSource& random(Run& run) { return run.random_; }
    // The run's threads, whose plan tests lower so that small batches use them all.
    static RunThreads& threads(Run& run) { return run.threads_; }
    static const LanePath& lane_path(const Run& run) { return run.lane_path_; }

    // One batch through the fast paths, as the run makes it.
    static void batch(Run& run, Batch batch) { run.batch(batch); }
    // Statistical mode's fast path alone, on the lane path `lane_path` instead of the run's.
    static void random_batch(Run& run, int64_t throws, const LanePath& lane_path) {
        run.random_batch(throws, lane_path);
    }
    // The literal loop: each throw made by next_combination and echo_combination, or by
    // random_throw, then tallied by tally_throw; any window, in either mode.
    static void plain_batch(Run& run, Batch batch);
};

}  // namespace tumbril::engine

#endif
