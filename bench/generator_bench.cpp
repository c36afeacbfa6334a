// The generator alone, per face: single step against the lanes.
#include "engine/lane_path.h"
#include "lanes/faces_seam.h"
#include "lanes/lanes.h"
#include "random/jump_ahead.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"
#include "systematic/all_combinations.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Times faces drawn one at a time with next_uniform, bulk_faces filling a buffer of the same 65536
// entries, and faces_extremes over 1048576 faces with no buffer passed. All report items as faces,
// so the rates compare directly. The lane benchmarks are registered once per entry of lane_paths()
// while the program's globals initialize, and an entry this processor cannot run reports an error
// in place of a rate.
constexpr size_t faces_per_pass = 1 << 16;

void single_step(benchmark::State& state) {
    std::vector<int32_t> out(faces_per_pass);
    RandomSource source;
    for (auto _ : state) {
        for (size_t i = 0; i < faces_per_pass; ++i)
            out[i] = face_from_uniform(next_uniform(source), 6.0);
        // Letting the buffer's address escape keeps the compiler from discarding stores that
        // nothing reads.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces_per_pass));
}

void lanes(benchmark::State& state, const LanePath& lane_path) {
    // Checked before the kernels run, since executing instructions this processor lacks would end
    // the whole program.
    if (!lane_path_available(lane_path)) return state.SkipWithError("not on this processor");
    std::vector<int32_t> out(faces_per_pass);
    RandomSource source;
    for (auto _ : state) {
        bulk_faces(lane_path, source, out.data(), faces_per_pass, 6.0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces_per_pass));
}

}  // namespace

BENCHMARK(single_step)->Name("generator/single_step");
// The bool only gives the registration an initializer to run in. std::cref stores a reference to
// the table's entry, not a copy, so the entry must outlive the benchmark runs.
const bool lanes_registered = [] {
    for (const LanePath* lane_path : lane_paths())
        benchmark::RegisterBenchmark(
            ("generator/lane_path_" + std::string(lane_path->name)).c_str(), lanes,
            std::cref(*lane_path));
    return true;
}();

namespace {

// One throw of many dice: its highest face and sum through the lanes, per face.
void throw_extremes(benchmark::State& state, const LanePath& lane_path) {
    if (!lane_path_available(lane_path)) return state.SkipWithError("not on this processor");
    RandomSource source;
    constexpr int64_t dice = 1 << 20;
    for (auto _ : state) benchmark::DoNotOptimize(faces_extremes(lane_path, source, dice, 1.0));
    // Counts dice, not throws: one pass is a single throw of 1048576 dice.
    state.SetItemsProcessed(state.iterations() * dice);
}

}  // namespace

const bool extremes_registered = [] {
    for (const LanePath* lane_path : lane_paths())
        benchmark::RegisterBenchmark(("extremes/lane_path_" + std::string(lane_path->name)).c_str(),
                                     throw_extremes, std::cref(*lane_path));
    return true;
}();
