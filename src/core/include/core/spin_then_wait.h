// The one wait of the run's threads for each other: for a value that another thread stores,
// mostly soon. A short wait looks at the value over and over, a longer one sleeps until the
// value changes (which the storing thread announces with notify_one or notify_all).
#ifndef TUMBRIL_CORE_SPIN_THEN_WAIT_H
#define TUMBRIL_CORE_SPIN_THEN_WAIT_H

#include <atomic>

namespace tumbril::core {

// Looks at a value this many times before sleeping on it: a few microseconds, about what a
// wake-up costs. Tried: staying awake for 200 microseconds, the time between two passes of
// automatic mode, took the processors from the run's own main thread on a busy machine and
// made automatic 1d200000 slower, not faster.
inline constexpr int spins_before_sleeping = 4096;

// Returns once done(seen) holds for a value seen (loaded with acquire): first up to
// spins_before_sleeping looks, then a sleep until the value is no longer the one seen, and a
// look again.
template <typename T, typename Done>
void spin_then_wait(const std::atomic<T>& value, Done done) {
    for (int i = 0; i < spins_before_sleeping; ++i) {
        const T seen = value.load(std::memory_order_acquire);
        if (done(seen)) return;
    }
    for (;;) {
        const T seen = value.load(std::memory_order_acquire);
        if (done(seen)) return;
        value.wait(seen, std::memory_order_acquire);
    }
}

}  // namespace tumbril::core

#endif
