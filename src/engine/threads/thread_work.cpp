// Whether a run has work for more than one thread.
#include "threads/thread_work.h"

#include "core/processors.h"

#include <algorithm>

namespace tumbril::engine {

namespace {

// The entries of both probability tables: F at-least entries and N(F - 1) + 1 sums.
int64_t table_entries(const RunSettings& settings) {
    const int64_t faces = settings.face_count, dice = settings.dice_count;
    if (faces < 1 || dice < 0) return 0;
    return faces + dice * (faces - 1) + 1;
}

// Threads for `work` in units of which `least` pay for a thread, at most the plan's limit.
int threads_for(const ThreadPlan& plan, int64_t work, int64_t least) {
    return static_cast<int>(
        std::clamp<int64_t>(work / std::max<int64_t>(1, least), 1, std::max(1, plan.limit)));
}

}  // namespace

int threads_for_reals(const ThreadPlan& plan, int64_t reals) {
    return threads_for(plan, reals, plan.reals_per_thread);
}

int threads_for_entries(const ThreadPlan& plan, int64_t entries) {
    return threads_for(plan, entries, plan.table_entries_per_thread);
}

bool worth_more_threads(const RunSettings& settings) {
    if (settings.mode != Mode::statistical) return false;
    const int64_t throws = settings.auto_trials ? batch_size : settings.trial_count;
    // Automatic mode passes over its tables after every batch.
    if (settings.auto_trials && table_entries(settings) >= 2 * default_table_entries_per_thread)
        return true;
    return throws * int64_t{settings.dice_count} >= 2 * default_reals_per_thread;
}

ThreadPlan thread_plan_for(const RunSettings& settings) {
    return {.limit = worth_more_threads(settings) ? core::usable_processors() : 1};
}

}  // namespace tumbril::engine
