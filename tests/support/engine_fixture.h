// The engine's tables for one shape of dice, made by the same call as the program's, with a
// random source and a captured console: what the engine's tests and benchmarks work on.
#ifndef TUMBRIL_TESTS_ENGINE_FIXTURE_H
#define TUMBRIL_TESTS_ENGINE_FIXTURE_H

#include "captured_output.h"
#include "core/run_arrays.h"
#include "engine/engine.h"
#include "engine/tables.h"
#include "engine/trials.h"
#include "lanes.h"

#include <vector>

struct EngineFixture {
    RunSettings settings;
    MemoryBudget budget = unlimited_memory_budget();
    RunTables tables;
    RandomSource random;
    CapturedOutput console;
    TrialContext context;

    // Tables for N dice with F faces, all zero; statistical runs on up to `threads` threads.
    EngineFixture(Mode mode, int32_t dice, int32_t faces, RandomSource source = {},
                  int threads = 1)
        : settings{mode, dice, faces, 0, false},
          tables(allocate_run_tables(settings, budget)),
          random(source),
          context{settings, tables, random, console.out, budget, threads} {}
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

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
    static std::vector<T> copy(const RunArray<T>& array) {
        return std::vector<T>(array.data(), array.data() + array.size());
    }
};

// The lanes' implementations this processor runs.
inline std::vector<BulkPath> available_paths() {
    std::vector<BulkPath> paths;
    for (BulkPath path : {BulkPath::portable, BulkPath::avx2, BulkPath::avx512})
        if (bulk_path_available(path)) paths.push_back(path);
    return paths;
}

#endif
