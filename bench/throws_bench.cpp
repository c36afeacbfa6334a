// Throws per second of statistical mode: the literal loop against the lanes, per shape.
#include "engine_fixture.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Puts the same shapes through plain_batch and through random_batch on each lane path, and reports
// throws per second. Each run builds an EngineFixture from the shape's dice and faces, then clears
// the counts and makes 65536 throws a pass. The clearing is timed in both variants, so it weighs
// more on shapes with large tables.
constexpr int32_t throws_per_pass = 1 << 16;

void clear_counts(EngineFixture& e) {  // keeps the 32-bit counts far from their limit
    // A pass adds at most 65536 to an entry, so one that every throw hits would exceed 2^31 - 1 in
    // the 32768th pass.
    std::ranges::fill(e.tallies().highest_die_counts.span(), 0);
    std::ranges::fill(e.tallies().sum_counts.span(), 0);
}

void literal_loop(benchmark::State& state) {
    EngineFixture e(Mode::statistical, static_cast<int32_t>(state.range(0)),
                    static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        clear_counts(e);
        // Both ends count: throws 1 to 65536, as many as random_batch is given.
        e.plain_batch({1, throws_per_pass});
    }
    state.SetItemsProcessed(state.iterations() * throws_per_pass);
}

void lanes(benchmark::State& state, const LanePath& lane_path) {
    if (!lane_path_available(lane_path)) return state.SkipWithError("not on this processor");
    EngineFixture e(Mode::statistical, static_cast<int32_t>(state.range(0)),
                    static_cast<int32_t>(state.range(1)));
    for (auto _ : state) {
        clear_counts(e);
        e.random_batch(throws_per_pass, lane_path);
    }
    state.SetItemsProcessed(state.iterations() * throws_per_pass);
}

void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"dice", "faces"});
    // The spelled-out std::pair fixes the list's element type, which the bare braces after it
    // cannot supply.
    for (auto [dice, faces] : {std::pair{2, 6}, {10, 6}, {1, 1000}, {1, 100000}})
        b->Args({dice, faces});
}

}  // namespace

BENCHMARK(literal_loop)->Name("throws/literal")->Apply(shapes);
// One benchmark for every path of the table.
const bool lanes_registered = [] {
    for (const LanePath* lane_path : lane_paths())
        benchmark::RegisterBenchmark(("throws/lane_path_" + std::string(lane_path->name)).c_str(),
                                     lanes, std::cref(*lane_path))
            ->Apply(shapes);
    return true;
}();
