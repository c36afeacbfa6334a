// The engine's tables for one shape of dice, made by the same call as the program's, with a
// random source and a captured console: what the engine's tests and benchmarks work on.
#ifndef TUMBRIL_TESTS_ENGINE_FIXTURE_H
#define TUMBRIL_TESTS_ENGINE_FIXTURE_H

#include "captured_output.h"
#include "core/run_arrays.h"
#include "engine/combinations.h"
#include "engine/convergence.h"
#include "engine/engine.h"
#include "engine/jump_ahead.h"
#include "engine/powers.h"
#include "engine/run_tables.h"
#include "engine/tallies.h"
#include "engine/trial_loop.h"
#include "highest_die_counts.h"
#include "lanes/lanes.h"
#include "lanes/targets.h"
#include "random_trials.h"

#include <utility>
#include <vector>

namespace tumbril::engine {

struct EngineFixture {
    core::MemoryBudget budget = core::unlimited_memory_budget();
    core::CapturedOutput console;
    Engine engine;
    // The engine's own run, through its test seam, and the parts of it the tests read most.
    TrialRun& run;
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
          engine(settings_for(mode, dice, faces, automatic), budget, console.out, threads,
                 lane_path),
          run(engine.trial_run_for_tests()),
          settings(run.settings()),
          tables(run.tables()),
          random(run.random()) {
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

    Tallies& tallies() { return tables.tallies; }
    std::span<int32_t> dice() { return tables.dice.faces.span(); }
    // The tables' contents, for comparisons.
    std::vector<int32_t> at_least_counts() const { return copy(tables.tallies.at_least_counts); }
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

// One statistical run of the loop the way TrialRun::trials makes it, `throws` throws on the given
// lane path instead of the one the engine picks for itself.
inline void run_trials_on_path(TrialRun& run, int64_t throws, const LanePath& lane_path) {
    Tallies& t = run.tables().tallies;
    auto highest = HighestDieCounts::from_at_least(std::move(t.at_least_counts));
    run.random_trials(highest, throws, lane_path);
    t.at_least_counts = std::move(highest).to_at_least();
}

}  // namespace tumbril::engine

#endif
