// The engine's tables for one shape of dice, made by the same call as the program's, with a
// random source and a captured console: what the engine's tests and benchmarks work on.
#ifndef TUMBRIL_TESTS_ENGINE_FIXTURE_H
#define TUMBRIL_TESTS_ENGINE_FIXTURE_H

#include "automatic/convergence.h"
#include "captured_output.h"
#include "core/run_arrays.h"
#include "engine/engine.h"
#include "engine/powers.h"
#include "lanes/lanes.h"
#include "lanes/targets.h"
#include "random/jump_ahead.h"
#include "run/run.h"
#include "run/run_seam.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"
#include "tables/run_tables.h"
#include "tables/tallies.h"
#include "tables/tallies_seam.h"

#include <utility>
#include <vector>

namespace tumbril::engine {

struct EngineFixture {
    core::MemoryBudget budget = core::unlimited_memory_budget();
    core::CapturedOutput console;
    Run run;
    // The parts of the run the tests read most, through its seam.
    const RunSettings& settings;
    RunTables& tables;
    RandomSource& random;

    // Tables for N dice with F faces, all zero, the random source at `source`; statistical
    // runs on up to `threads` threads on the lane path `lane_path` (the best one by default), in
    // automatic mode when `automatic`. The console is a capture in memory, or the descriptor
    // `console_fd` when one is given.
    EngineFixture(Mode mode, int32_t dice, int32_t faces, RandomSource source = {}, int threads = 1,
                  bool automatic = false, int console_fd = -1,
                  const LanePath& lane_path = best_lane_path(lane_paths()))
        : console(console_fd < 0 ? core::CapturedOutput() : core::CapturedOutput(console_fd)),
          run(settings_for(mode, dice, faces, automatic), budget, console.out, lane_path,
              ThreadPlan{.limit = threads}),
          settings(RunSeam::settings(run)),
          tables(RunSeam::tables(run)),
          random(RunSeam::random(run)) {
        random = source;
    }
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    // The settings of such a run, as a plan would make them.
    static RunSettings settings_for(Mode mode, int32_t dice, int32_t faces, bool automatic) {
        RunSettings s;
        s.mode = mode;
        s.dice_count = dice;
        s.face_count = faces;
        s.combinations = integer_power(faces, dice);
        s.auto_trials = automatic;
        s.trial_count = automatic ? batch_size : 0;
        return s;
    }

    // One batch through the fast paths, through the literal loop, or statistical mode's fast
    // path alone on a lane path of the test's choice; the whole run.
    void batch(Batch b) { RunSeam::batch(run, b); }
    void plain_batch(Batch b) { RunSeam::plain_batch(run, b); }
    void random_batch(int64_t throws, const LanePath& lane_path) {
        RunSeam::random_batch(run, throws, lane_path);
    }
    EngineResult run_whole() { return run.run(); }
    // The run's threads, and their plan, which tests lower so that small batches use them all.
    RunThreads& threads() { return RunSeam::threads(run); }
    ThreadPlan& thread_plan() { return RunSeam::threads(run).plan; }

    Tallies& tallies() { return tables.tallies; }
    std::span<int32_t> dice() { return tables.dice.faces.span(); }
    // The tables' contents, for comparisons: the at-least counts the run formed at its end,
    // or before it the suffix sums of its counts by highest die.
    std::vector<int32_t> at_least_counts() const {
        const core::RunArray<int32_t>& formed = RunSeam::at_least_counts(run);
        if (formed.size() > 0) return copy(formed);
        const std::span<const int32_t> highest = tables.tallies.highest_die_counts.counts();
        std::vector<int32_t> at_least(highest.begin(), highest.end());
        highest_to_at_least(at_least);
        return at_least;
    }
    std::vector<int32_t> highest_die_counts() const {
        const std::span<const int32_t> highest = tables.tallies.highest_die_counts.counts();
        return std::vector<int32_t>(highest.begin(), highest.end());
    }
    std::vector<int32_t> sum_counts() const { return copy(tables.tallies.sum_counts); }
    std::vector<int32_t> faces() const { return copy(tables.dice.faces); }
    std::vector<double> at_least_probabilities() const {
        return copy(tables.tallies.at_least_probabilities);
    }
    std::vector<double> sum_probabilities() const { return copy(tables.tallies.sum_probabilities); }

    template <typename T>
    static std::vector<T> copy(const core::RunArray<T>& array) {
        return std::vector<T>(array.data(), array.data() + array.size());
    }
};

// Every lane path the tests and the engine's fuzz target hold to the literal loop: the rows
// of the program's table that this processor runs and, on x86-64, the AVX-512 kernels over
// their emulation, which run on any processor there (the test programs link them).
inline std::vector<const LanePath*> available_paths() {
    std::vector<const LanePath*> paths;
    for (const LanePath* lane_path : lane_paths())
        if (lane_path_available(*lane_path)) paths.push_back(lane_path);
#if defined(__x86_64__)
    paths.push_back(&avx512_emulated::lane_path);
#endif
    return paths;
}

}  // namespace tumbril::engine

#endif
