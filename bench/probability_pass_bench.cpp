// Automatic mode's pass over the tables after each batch: entries per second of each path's
// two kernels (the sum table's and the at-least table's), with the previous tables compared,
// on tables that stay in a core's cache and on those of 1d200000, which do not; and the whole
// pass over the tables of 1d2000000 cut among the run's threads, whose shares wait for each
// other's totals (core/spin_then_wait.h), with `gap` microseconds of the calling thread's own
// work between passes, as a batch of automatic mode puts between them.
#include "automatic/probability_pass.h"
#include "engine/lane_path.h"
#include "engine_fixture.h"
#include "lanes/lanes.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

using namespace tumbril::engine;

namespace {

struct Tables {
    explicit Tables(size_t size) : counts(size), previous(size), probabilities(size) {
        std::mt19937 random(3);
        for (int32_t& c : counts) c = static_cast<int32_t>(random() % 64);
        for (double& p : previous) p = static_cast<double>(random() % 64) / 1e6;
    }
    std::vector<int32_t> counts;
    std::vector<double> previous, probabilities;
};

void sums(benchmark::State& state, const LanePath& lane_path) {
    if (!lane_path_available(lane_path)) return state.SkipWithError("not on this processor");
    Tables tables(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lane_path.kernels.probabilities(tables.counts.data(), tables.probabilities.data(),
                                            tables.previous.data(), 1e6, 0, tables.counts.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void at_least(benchmark::State& state, const LanePath& lane_path) {
    if (!lane_path_available(lane_path)) return state.SkipWithError("not on this processor");
    Tables tables(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        int32_t above = 0;
        benchmark::DoNotOptimize(lane_path.kernels.at_least_probabilities(
            tables.counts.data(), tables.probabilities.data(), tables.previous.data(), 1e6, 0,
            tables.counts.size(), above));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void pass_on_threads(benchmark::State& state) {
    const auto threads = static_cast<int>(state.range(0));
    const auto gap = std::chrono::microseconds(state.range(1));
    const RunSettings settings = EngineFixture::settings_for(Mode::statistical, 1, 2000000, true);
    tumbril::core::MemoryBudget budget = tumbril::core::unlimited_memory_budget();
    RunTables tables = allocate_run_tables(settings, budget);
    std::mt19937 random(5);
    for (int32_t& c : tables.tallies.sum_counts.span()) c = static_cast<int32_t>(random() % 64);
    for (int32_t& c : tables.tallies.highest_die_counts.span())
        c = static_cast<int32_t>(random() % 64);
    tumbril::core::Workers workers(budget);
    const LanePath& lane_path = best_lane_path(lane_paths());
    for (auto _ : state) {
        benchmark::DoNotOptimize(probabilities_with_changes(tables.tallies, 10000, true, lane_path,
                                                            workers, {.limit = threads}));
        state.PauseTiming();
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until) {
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 4000000);
}

BENCHMARK(pass_on_threads)
    ->ArgsProduct({{1, 2, 7}, {0, 100}})
    ->ArgNames({"threads", "gap_us"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

const bool registered = [] {
    for (const LanePath* lane_path : lane_paths()) {
        const std::string name(lane_path->name);
        benchmark::RegisterBenchmark(("pass/sums/" + name).c_str(), sums, std::cref(*lane_path))
            ->ArgName("entries")
            ->Arg(20000)
            ->Arg(200000);
        benchmark::RegisterBenchmark(("pass/at_least/" + name).c_str(), at_least,
                                     std::cref(*lane_path))
            ->ArgName("entries")
            ->Arg(20000)
            ->Arg(200000);
    }
    return true;
}();

}  // namespace
