// Echo bytes per second of systematic mode: one formatted write per field against blocks
// edited in place. Both write to /dev/null, so only making the bytes is timed.
#include "engine_fixture.h"
#include "report/result_row.h"
#include "report/result_row_seam.h"
#include "report/results_files.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"
#include "systematic/all_combinations.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using namespace tumbril::core;
using namespace tumbril::engine;
using namespace tumbril::report;

namespace {

// 6^7 combinations of 30 bytes each.
constexpr int32_t echo_dice = 7, echo_faces = 6, combinations = 279936;
// 279936 combinations times 4 * 7 + 2 = 30 bytes makes 8398080 bytes a pass. The 64-bit type keeps
// the product with the iteration count from overflowing 32 bits.
constexpr int64_t bytes_per_pass = int64_t{combinations} * (4 * echo_dice + 2);

// The engine's tables with the console sent to /dev/null.
struct NullConsoleEngine : EngineFixture {
    NullConsoleEngine()
        : EngineFixture(Mode::systematic, echo_dice, echo_faces, {}, 1, false,
                        open("/dev/null", O_WRONLY | O_CLOEXEC)) {}
    // Repeated passes would otherwise carry the 32-bit counts past their limit.
    void clear_counts() {
        std::ranges::fill(tallies().highest_die_counts.span(), 0);
        std::ranges::fill(tallies().sum_counts.span(), 0);
    }
};

void literal_echo(benchmark::State& state) {
    NullConsoleEngine e;
    for (auto _ : state) {
        e.clear_counts();
        e.plain_batch({1, combinations});
    }
    e.console.out.flush();
    state.SetBytesProcessed(state.iterations() * bytes_per_pass);
}

void block_echo(benchmark::State& state) {
    NullConsoleEngine e;
    for (auto _ : state) {
        e.clear_counts();
        Tallies& t = e.tallies();
        all_combinations(t.highest_die_counts, t.sum_counts.span(), e.dice(), echo_faces,
                         e.console.out);
    }
    e.console.out.flush();
    state.SetBytesProcessed(state.iterations() * bytes_per_pass);
}

void result_rows(benchmark::State& state, bool direct) {
    char row[result_row_capacity];
    std::string text;
    int32_t k = 0;
    for (auto _ : state) {
        // p steps through 0.000 to 0.999 and starts over, so the formatted digits vary: k = 1234
        // gives 0.234.
        const double p = (k % 1000) / 1000.0;
        if (direct) {
            benchmark::DoNotOptimize(format_result_row(row, k, k, p, 0.01));
        } else {
            // Emptying the string normally leaves its storage in place, so later passes need not
            // allocate again.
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
