// The trial engine: one object per run, made from the plan, that owns the run's tables, its
// random source and the threads' scratch, and runs the trial loop over them.
#ifndef TUMBRIL_ENGINE_ENGINE_H
#define TUMBRIL_ENGINE_ENGINE_H

#include "core/destination.h"
#include "core/run_arrays.h"
#include "engine/lane_path.h"
#include "engine/random_source.h"
#include "engine/run_tables.h"
#include "engine/settings.h"
#include "engine/trial_loop.h"

#include <cstdint>
#include <span>

namespace tumbril::engine {

// The tables the results files read: at-least counts and probabilities by face value k at
// [k - 1], sum counts and probabilities by sum s at [s - N].
struct ResultTables {
    std::span<const int32_t> at_least_counts;
    std::span<const double> at_least_probabilities;
    std::span<const int32_t> sum_counts;
    std::span<const double> sum_probabilities;
};

// What a run gives the results files: the tables, and the smallest probability above zero of
// each, which gets a bar of three.
struct EngineResult {
    ResultTables tables;
    double smallest_sum_probability;
    double smallest_at_least_probability;
};

class Engine {
public:
    // Makes the run (TrialRun: its arrays, failure 179 or 41, and its random source). The echo
    // and the progress lines go to `console`; a statistical run uses up to `thread_limit`
    // threads and the lane path `lane_path` (which this processor must run,
    // lane_path_available).
    Engine(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
           int thread_limit, const LanePath& lane_path);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The trial loop, the probabilities and, in automatic mode, the checks until settled. Once
    // only: a second call is a fault of the program, which ends the process with a message
    // (core/program_fault.h) in every build.
    EngineResult run();

    // The test seam: the run itself, so that the tests and benchmarks can run its fast and
    // plain paths on its tables and compare them. The program never calls it.
    TrialRun& trial_run_for_tests() { return run_; }

private:
    // The runs of the trial loop, each followed by the pass over the tables, until a check
    // finds them settled.
    void run_until_settled();

    TrialRun run_;
    core::Destination& console_;  // the progress lines of automatic mode
    bool ran_ = false;
};

}  // namespace tumbril::engine

#endif
