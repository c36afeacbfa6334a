// Statistical mode through the lanes and across threads, cut as the thread plan splits the
// batch (split_throws, threads/thread_plan.h). The throws are the same reals as in the single
// sequence whichever split runs, so the tables are the same for any number of threads.
#include "statistical/random_trials.h"

#include "random/jump_ahead.h"
#include "statistical/dice_across_threads.h"
#include "statistical/throws_across_threads.h"
#include "threads/thread_plan.h"

namespace tumbril::engine {

RandomSource random_trials_bulk(const ThrowJob& job, const RunCounts& t, RunThreads& threads) {
    const int64_t throws = job.throws;
    const int32_t dice = job.dice;
    if (dice == 0) {  // no reals are drawn; every throw has the sum 0
        t.sums[0] += static_cast<int32_t>(throws);
        return job.start;
    }
    const ThrowsSplit split = split_throws(threads.plan, throws, dice);
    if (split.cut == ThrowsCut::across_dice)
        dice_across_threads(job, t, split.threads, threads);
    else
        throws_across_threads(job, t, split.threads, threads);
    return jump_ahead(job.start, static_cast<uint64_t>(throws * dice));
}

}  // namespace tumbril::engine
