// Interrupts: the interrupt key (SIGINT), the break key (SIGQUIT), a closed console (SIGHUP)
// and a request to end (SIGTERM). A thread of their own takes them at once, however busy the
// processors, records the signal and wakes any wait; the main thread looks at the flag in its
// loops and after interrupted calls, and ends the program.
#ifndef TUMBRIL_CORE_INTERRUPTS_H
#define TUMBRIL_CORE_INTERRUPTS_H

#include "core/interrupt_cadence.h"

#include <atomic>
#include <csignal>
#include <cstddef>

namespace tumbril::core {

// The signal that arrived first, 0 before any. Lock-free, so the handler may write it and any
// thread may read it.
extern std::atomic<int> pending_interrupt;
static_assert(std::atomic<int>::is_always_lock_free);

// Catches the four interrupts, each but one that the program was started with ignored; ignores
// SIGPIPE and SIGXFSZ, so that a closed reader or a file size limit shows up as a failed write.
// Called before any other thread starts: the calling thread then blocks the caught signals,
// and every thread started after it inherits that, so that the thread that takes them gets
// each at once; the calling thread's blocking calls are still cut short by a signal of their
// own (EINTR). Where that thread cannot start, the calling thread takes them itself.
void install_interrupt_handlers();
// A descriptor that becomes readable when an interrupt arrives, for waits; -1 before install.
int interrupt_wake_fd();
// Whether an interrupt has arrived; cheap enough for hot loops.
inline bool interrupt_pending() { return pending_interrupt.load(std::memory_order_relaxed) != 0; }
// Before a failure is reported: records any interrupt that the system delivered before it,
// however late the thread that takes them runs, so that the first event is the one reported.
// Waits at most a second; does nothing where the main thread takes the signals itself, or on
// another thread.
void settle_interrupts();
// Before the main thread ends by a signal: the thread that takes them hands on to it any it
// takes from then on.
void leave_signals_to_this_thread();
// Ends the program as the interrupt that arrived asks: with its report, or for SIGTERM by the
// signal itself, once the open destinations hold their whole lines.
[[noreturn]] void handle_interrupt();
// Ends the program as handle_interrupt does if an interrupt has arrived.
inline void check_interrupt() {
    if (interrupt_pending()) handle_interrupt();
}

// Runs pass(begin, end) over [0, count) in slices of interrupt_slice elements, looking at the
// interrupt flag before each.
template <typename Pass>
void in_slices(size_t count, Pass pass) {
    for (size_t begin = 0; begin < count; begin += interrupt_slice) {
        check_interrupt();
        pass(begin, count - begin < interrupt_slice ? count : begin + interrupt_slice);
    }
}

}  // namespace tumbril::core

#endif
