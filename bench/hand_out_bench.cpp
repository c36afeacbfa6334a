// Handing a job to the run's waiting threads and waiting for every one to answer: the cost
// that decides how much work pays for a thread (threads/thread_plan.h, hand_out_reals). The
// threads are started once, before the timing; with `gap` microseconds of the calling thread's
// own work between hand-outs, as between the batches of automatic mode, the threads have gone
// to sleep by the next one and must be woken.
#include "core/workers.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace tumbril::core;

namespace {

void hand_out(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const auto gap = std::chrono::microseconds(state.range(1));
    MemoryBudget budget = unlimited_memory_budget();
    Workers workers(budget);
    const int count = workers.reserve(threads);
    int answers[64] = {};
    for (auto _ : state) {
        workers.run(count, [&](int i) { ++answers[i]; });
        state.PauseTiming();
        const auto until = std::chrono::steady_clock::now() + gap;
        while (std::chrono::steady_clock::now() < until) {
        }
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(answers);
}

}  // namespace

BENCHMARK(hand_out)
    ->ArgsProduct({{2, 4, 8}, {0, 100}})
    ->ArgNames({"threads", "gap_us"})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
