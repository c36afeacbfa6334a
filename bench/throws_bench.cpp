// Throws per second of statistical mode: the literal loop against the lanes, per shape.
#include "engine/fast_trials.h"
#include "trial_tables.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int32_t throws_per_pass = 1 << 16;

void clear_counts(OwnedEngine& e) {  // keeps the 32-bit counts far from their limit
    std::fill(e.at_least_counts.begin(), e.at_least_counts.end(), 0);
    std::fill(e.sum_counts.begin(), e.sum_counts.end(), 0);
}

void literal_loop(benchmark::State& state) {
    OwnedEngine e(0, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        clear_counts(e);
        run_trials_plain(e.engine, 1, throws_per_pass);
    }
    state.SetItemsProcessed(state.iterations() * throws_per_pass);
}

void lanes(benchmark::State& state, BulkPath path) {
    if (!bulk_path_available(path)) return state.SkipWithError("not on this processor");
    OwnedEngine e(0, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    Tallies& t = e.engine.tallies;
    for (auto _ : state) {
        clear_counts(e);
        at_least_to_highest(t.at_least_counts, t.face_count);
        random_trials_bulk(e.engine, throws_per_pass, path);
        highest_to_at_least(t.at_least_counts, t.face_count);
    }
    state.SetItemsProcessed(state.iterations() * throws_per_pass);
}

void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"dice", "faces"});
    for (auto [dice, faces] : {std::pair{2, 6}, {10, 6}, {1, 1000}, {1, 100000}})
        b->Args({dice, faces});
}

}  // namespace

BENCHMARK(literal_loop)->Name("throws/literal")->Apply(shapes);
BENCHMARK_CAPTURE(lanes, portable, BulkPath::portable)->Name("throws/lanes_portable")->Apply(shapes);
BENCHMARK_CAPTURE(lanes, avx2, BulkPath::avx2)->Name("throws/lanes_avx2")->Apply(shapes);
