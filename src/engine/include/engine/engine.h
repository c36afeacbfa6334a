// The trial engine's one entry: made from the settings after the results files, it allocates
// the run's tables (failure 179 or 41), then runs the whole run and gives the tables the
// results files read. Everything it works with is the engine's own.
#ifndef TUMBRIL_ENGINE_ENGINE_H
#define TUMBRIL_ENGINE_ENGINE_H

#include "core/destination.h"
#include "core/run_arrays.h"
#include "engine/lane_path.h"
#include "engine/settings.h"

#include <cstdint>
#include <memory>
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
// each, which gets a bar of three. The tables are the engine's, and live as long as it does.
struct EngineResult {
    ResultTables tables;
    double smallest_sum_probability;
    double smallest_at_least_probability;
};

class Run;

class Engine {
public:
    // The run's arrays, out of `budget`, and its random source; the echo and the progress
    // lines go to `console`. A statistical run takes the lane path `lane_path` (which this
    // processor must run, lane_path_available) and as many threads as its work pays for.
    Engine(const RunSettings& settings, core::MemoryBudget& budget, core::Destination& console,
           const LanePath& lane_path);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The batches, the probabilities and, in automatic mode, the checks until settled. Once
    // only: a second call is a fault of the program, which ends the process with a message.
    EngineResult run();

private:
    std::unique_ptr<Run> run_;
};

}  // namespace tumbril::engine

#endif
