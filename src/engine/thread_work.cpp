// Whether a run has work for more than one thread.
#include "engine/thread_work.h"

namespace tumbril::engine {

bool worth_more_threads(const RunSettings& settings) {
    if (settings.mode != Mode::statistical) return false;
    const int64_t throws = settings.auto_trials ? batch_size : settings.trial_count;
    return throws * int64_t{settings.dice_count} >= 2 * default_reals_per_thread;
}

}  // namespace tumbril::engine
