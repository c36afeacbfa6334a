// Threads of a child held still at an exact point of their run, by tracing them: at once, as
// one of their system calls begins or returns, or with a signal that they were sent already
// spent. A test makes with them the moments that timing cannot: a signal delivered just as a
// call returns, a thread that has taken a signal and not yet acted on it, a thread that never
// runs at all while another meets a failure. Every call is made from the one thread that
// traces, and every wait is bounded.
#ifndef TUMBRIL_TESTS_TRACED_THREADS_H
#define TUMBRIL_TESTS_TRACED_THREADS_H

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

// Whether this process may trace a child of its own here.
bool tracing_possible();

// A thread that this one traces, and what it was stopped with.
struct TracedThread {
    pid_t tid = 0;
    int pass_on = 0;     // a signal of the thread's own, delivered when it goes on
    bool ended = false;  // it has ended (its process is gone) and has been waited for
};

// Starts tracing thread `tid` (of a child of this thread, or the child itself) and holds it
// where it is. False when it cannot be traced.
bool trace_thread(pid_t tid, TracedThread& thread);
// Lets a held thread run until the entry of its next call of `syscall_number` whose first
// argument is `first_argument`, and holds it there. False if it ends first.
bool run_to_call_entry(TracedThread& thread, long syscall_number, long first_argument);
// The same until a call of `syscall_number` (with that first argument, when one is given)
// returns `result` (whatever it returns, when none is given).
bool run_to_call_return(TracedThread& thread, long syscall_number, std::optional<long> result,
                        std::optional<long> first_argument = std::nullopt);
// Lets a thread held at a call's entry go into the call with the signal that is pending for
// it spent: as if the signal's handler had run just before the call began (its delivery is
// suppressed, and the call, cut short by it, begins again). Then it goes on untraced.
bool let_go_with_a_signal_spent(TracedThread& thread);
// Lets a held thread go on, untraced.
void let_go(TracedThread& thread);
// Whether a held thread has ended with its process (then waited for), without waiting.
bool ended_by_now(TracedThread& thread);
// Waits until a held thread has ended with its process, and waits for it.
void await_end(TracedThread& thread);

// Traces the child `pid` until a call of `syscall_number` whose first argument is
// `first_argument` returns `result`; then has `signal_number` delivered to it there and lets
// it go on untraced. False when the child cannot be traced or ends first.
bool signal_at_syscall_return(pid_t pid, long syscall_number, long first_argument, long result,
                              int signal_number);

// Traces the process `pid` (a child of this thread or not, where the system lets this process
// trace it) until a call of `syscall_number` by its main thread whose first argument is
// `first_argument` returns; calls `while_held` with that thread held there, before its next
// instruction, then lets it go on untraced. False when it cannot be traced or ends first.
bool call_at_syscall_return(pid_t pid, long syscall_number, long first_argument,
                            const std::function<void()>& while_held);

// The signals the system holds for thread `tid` of process `pid` alone, and those it holds
// for the whole process, as bit masks (bit s - 1 for signal s).
uint64_t signals_pending_for_thread(pid_t pid, pid_t tid);
uint64_t signals_pending_for_process(pid_t pid);
inline bool holds_signal(uint64_t signals, int signal_number) {
    return ((signals >> (signal_number - 1)) & 1) != 0;
}

// The thread of process `pid` that waits for the interrupt signals (the one thread but the
// main one that shows SIGINT unblocked), once it is waiting; 0 if none within 5 s.
pid_t signal_taking_thread(pid_t pid);

// Polls `condition` until it holds (true) or 5 s have passed (false).
bool within_seconds(const std::function<bool()>& condition);

#endif
