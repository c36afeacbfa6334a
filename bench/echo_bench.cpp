// Echo bytes per second of systematic mode: one formatted write per field against blocks
// edited in place. Both write to /dev/null, so only making the bytes is timed.
#include "engine/fast_trials.h"
#include "report/report.h"
#include "trial_tables.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>

namespace {

// 6^7 combinations of 30 bytes each.
constexpr int32_t dice = 7, faces = 6, combinations = 279936;
constexpr int64_t bytes_per_pass = int64_t{combinations} * (4 * dice + 2);

Destination& null_output() {
    static Destination out{open("/dev/null", O_WRONLY), 99, "/dev/null"};
    return out;
}

void literal_echo(benchmark::State& state) {
    OwnedEngine e(1, dice, faces);
    const int saved = console_output().fd;
    destination_flush(console_output());
    console_output().fd = null_output().fd;
    for (auto _ : state) run_trials_plain(e.engine, 1, combinations);
    destination_flush(console_output());
    console_output().fd = saved;
    state.SetBytesProcessed(state.iterations() * bytes_per_pass);
}

void block_echo(benchmark::State& state) {
    OwnedEngine e(1, dice, faces);
    for (auto _ : state) {
        // Repeated passes would otherwise carry the 32-bit counts past their limit.
        std::fill(e.at_least_counts.begin(), e.at_least_counts.end(), 0);
        std::fill(e.sum_counts.begin(), e.sum_counts.end(), 0);
        all_combinations(e.engine.tallies, e.engine.dice, faces, null_output());
    }
    destination_flush(null_output());
    state.SetBytesProcessed(state.iterations() * bytes_per_pass);
}

void result_rows(benchmark::State& state, bool direct) {
    char row[result_row_capacity];
    std::string text;
    int32_t k = 0;
    for (auto _ : state) {
        const double p = (k % 1000) / 1000.0;
        if (direct) {
            benchmark::DoNotOptimize(format_result_row(row, k, k, p, 0.01));
        } else {
            text.clear();
            render_result_row(text, k, k, p, 0.01);
            benchmark::DoNotOptimize(text.data());
        }
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(literal_echo)->Name("echo/literal")->Unit(benchmark::kMillisecond);
BENCHMARK(block_echo)->Name("echo/blocks")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(result_rows, layout, false)->Name("rows/layout_walk");
BENCHMARK_CAPTURE(result_rows, direct, true)->Name("rows/direct");
