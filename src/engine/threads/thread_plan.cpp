// The planner's decisions: how many threads each kind of work pays for, and how it is cut.
#include "threads/thread_plan.h"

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

// Whether a statistical run of these settings has work for a second thread in any batch: only
// then is it worth asking how many processors there are.
bool worth_more_threads(const RunSettings& settings) {
    if (settings.mode != Mode::statistical) return false;
    const int64_t throws = settings.auto_trials ? batch_size : settings.trial_count;
    // Automatic mode passes over its tables after every batch.
    if (settings.auto_trials && table_entries(settings) >= 2 * default_table_entries_per_thread)
        return true;
    return throws * int64_t{settings.dice_count} >= 2 * default_reals_per_thread;
}

// Threads for `work` in units of which `least` pay for a thread, at most the plan's limit.
int threads_for(const ThreadPlan& plan, int64_t work, int64_t least) {
    return static_cast<int>(
        std::clamp<int64_t>(work / std::max<int64_t>(1, least), 1, std::max(1, plan.limit)));
}

}  // namespace

ThreadPlan plan_threads(const RunSettings& settings) {
    return {.limit = worth_more_threads(settings) ? core::usable_processors() : 1};
}

ThrowsSplit split_throws(const ThreadPlan& plan, int64_t throws, int32_t dice) {
    const int over_throws = threads_for(plan, throws * dice, plan.reals_per_thread);
    // Few throws of many dice: a thread for each part of every throw keeps them all busy,
    // where a thread for each throw would leave some idle. Both are weighed in reals on the
    // busiest thread, the work handed out to the threads once for the run or once a throw.
    const int over_dice = threads_for(plan, dice, plan.reals_per_thread);
    const int64_t cost_over_throws =
        (throws + over_throws - 1) / over_throws * dice + over_throws * hand_out_reals;
    const int64_t cost_over_dice =
        throws * ((dice + over_dice - 1) / over_dice + over_dice * hand_out_reals);
    if (over_dice > 1 && cost_over_dice < cost_over_throws)
        return {ThrowsCut::across_dice, over_dice};
    return {ThrowsCut::across_throws, over_throws};
}

int pass_threads(const ThreadPlan& plan, int64_t entries) {
    return threads_for(plan, entries, plan.table_entries_per_thread);
}

int64_t pieces_for(const ThreadPlan& plan, int64_t units, int64_t reals_per_unit, int threads) {
    if (threads == 1) return 1;
    const int64_t least = std::max<int64_t>(1, plan.reals_per_thread / pieces_per_thread);
    const int64_t most = std::max<int64_t>(threads, units * reals_per_unit / least);
    return std::min({threads * pieces_per_thread, units, most});
}

}  // namespace tumbril::engine
