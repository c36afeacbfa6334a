// Automatic mode's pass over the tables after each batch: entries per second of each path's
// two kernels (the sum table's and the at-least table's), with the previous tables compared,
// on tables that stay in a core's cache and on those of 1d200000, which do not.
#include "engine/lane_path.h"
#include "lanes/lanes.h"

#include <benchmark/benchmark.h>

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
