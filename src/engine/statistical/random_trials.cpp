// Statistical mode through the lanes and across threads: how many threads the work pays for,
// and which of the two splits keeps them busy. The throws are the same reals as in the single
// sequence whichever split runs, so the tables are the same for any number of threads.
#include "statistical/random_trials.h"

#include "random/jump_ahead.h"
#include "statistical/dice_across_threads.h"
#include "statistical/throws_across_threads.h"

#include <algorithm>

namespace tumbril::engine {

RandomSource random_trials_bulk(const ThrowJob& job, const RunCounts& t, RunThreads& threads) {
    const int64_t throws = job.throws;
    const int32_t dice = job.dice;
    if (dice == 0) {  // no reals are drawn; every throw has the sum 0
        t.sums[0] += static_cast<int32_t>(throws);
        return job.start;
    }
    const int over_throws = threads_for_reals(threads.plan, throws * dice);
    // Few throws of many dice: a thread for each part of every throw keeps them all busy,
    // where a thread for each throw would leave some idle. Both are weighed in reals on the
    // busiest thread, the work handed out to the threads once for the run or once a throw.
    const int over_dice = threads_for_reals(threads.plan, dice);
    const int64_t cost_over_throws =
        (throws + over_throws - 1) / over_throws * dice + over_throws * hand_out_reals;
    const int64_t cost_over_dice =
        throws * ((dice + over_dice - 1) / over_dice + over_dice * hand_out_reals);
    if (over_dice > 1 && cost_over_dice < cost_over_throws)
        dice_across_threads(job, t, over_dice, threads);
    else
        throws_across_threads(job, t, over_throws, threads);
    return jump_ahead(job.start, static_cast<uint64_t>(throws * dice));
}

}  // namespace tumbril::engine
