// The conversions between at-least counts and counts by highest die over a large table that
// few throws reached, as for one throw of 2d1000000: fresh pages of zeros but for the entries
// up to the throw's highest die. Both write only the entries that change, so the pages beyond
// stay untouched: reading them maps the system's one page of zeros, which costs no memory.
// The counter pages_written is the resident pages each conversion added: none here (the
// throw's pages were written before it), where one that wrote every entry, zeros included,
// added 976 and took two to three times as long (1.0 ms against 2.1 and 3.4 ms, medians of 3).
#include "core/run_arrays.h"
#include "tables/highest_die_counts.h"
#include "tables/highest_die_counts_seam.h"

#include <benchmark/benchmark.h>

#include <fstream>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

constexpr uint64_t entries = 1000000;
constexpr size_t highest_die = 1000;  // the one throw's highest die

// The process's resident pages, as the system counts them.
long resident_pages() {
    long size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident;
}

// One conversion a pass, each on a fresh table holding one throw's counts.
void conversion(benchmark::State& state, void (*convert)(std::span<int32_t>), bool at_least) {
    MemoryBudget budget = unlimited_memory_budget();
    long written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RunArray<int32_t> counts = allocate_run_array<int32_t>(budget, entries);
        if (at_least) {
            for (size_t k = 0; k < highest_die; ++k) counts[k] = 1;
        } else {
            counts[highest_die - 1] = 1;
        }
        const long before = resident_pages();
        state.ResumeTiming();
        convert(counts.span());
        benchmark::DoNotOptimize(counts.data());
        state.PauseTiming();
        written += resident_pages() - before;
        counts = {};  // its bytes back in the budget
        state.ResumeTiming();
    }
    state.counters["pages_written"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kAvgIterations);
}

void highest_die_to_at_least(benchmark::State& state) {
    conversion(state, highest_to_at_least, false);
}
void at_least_to_highest_die(benchmark::State& state) {
    conversion(state, at_least_to_highest, true);
}

}  // namespace

BENCHMARK(highest_die_to_at_least)->Unit(benchmark::kMicrosecond);
BENCHMARK(at_least_to_highest_die)->Unit(benchmark::kMicrosecond);
