// Console interrupts: a thread that takes them (or a handler, where it cannot start), records
// and wakes, and the report they end with.
#include "core/interrupts.h"

#include "core/failure.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tumbril::core {

std::atomic<int> pending_interrupt{0};

namespace {

int wake_pipe[2] = {-1, -1};

// Records the signal that arrived first and wakes any wait on the pipe.
void record(int signal_number) {
    int none = 0;
    pending_interrupt.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}

// The system's callbacks (the handler, the wake signal's handler, the thread that takes the
// interrupts) are of C linkage, as the system calls them, and this file's alone.
extern "C" {
static void on_interrupt(int signal_number) { record(signal_number); }
}  // extern "C"

struct InterruptSignal {
    int signal_number;
    std::optional<Interrupt> report;  // none: the end is the signal's own, without a report
};

// The signals that end a run early: the handler, the signal masks and the ending all take them
// from here. SIGTERM, what kill, timeout and service managers send, ends as the console's
// interrupts do but with no report, by the signal itself, so that the sender sees it.
constexpr InterruptSignal interrupt_signals[] = {
    {SIGINT, Interrupt::control_c},
    {SIGQUIT, Interrupt::control_break},
    {SIGHUP, Interrupt::window_close},
    {SIGTERM, std::nullopt},
};

// A signal that the program was started with ignored is left so: nohup ignores SIGHUP so that
// a run outlives its terminal, and a shell starts a background job with SIGINT and SIGQUIT
// ignored so that the terminal's keys reach the foreground alone.
bool stays_ignored(const InterruptSignal& s) {
    struct sigaction inherited = {};
    return sigaction(s.signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}

// ---- The thread that takes the interrupts ---------------------------------------------------
//
// A signal for the whole process goes to a thread that does not block it. Were that the main
// thread, which computes beside the workers, a signal would wait for the main thread's next
// turn on a processor: with every processor busy with other work, a median 2.6 to 3.4 ms and
// up to 55 ms (bench/signal_wait.sh), and of two signals pending meanwhile the system hands
// over the lowest-numbered first, so a SIGHUP 3 ms after a SIGQUIT could take its place. With
// the thread below, 0.8 to 0.9 ms, the script's own look at the process included. So every thread
// blocks the caught signals from the start (the main thread before any other starts, the others
// inherit it) and one thread, which only sleeps, waits for them and records them as the handler
// would. It then cuts the main thread's blocking calls short (opening a FIFO, a write to a full
// pipe, close), which look at the flag when they fail with EINTR, with a signal of its own whose
// handler does nothing, installed without SA_RESTART; it sends that again every few milliseconds
// until the process ends, in case the first came just before such a call began.

sigset_t caught_signals;
sigset_t taken_signals;  // the caught ones and the request to settle
sigset_t settle_only;
pthread_t main_thread;
pthread_t taker_thread;
bool taker_started = false;
// Set once the main thread ends by a signal itself: what the taking thread takes from then on
// is handed on to it (an emulator ends a process by sending the signal to the whole process,
// which the taking thread would otherwise take from it).
std::atomic<bool> main_thread_ending{false};
constexpr long wake_again_ns = 5'000'000;
constexpr size_t taker_stack_bytes = size_t{64} << 10;  // it calls nothing that needs more
constexpr uint64_t taker_slice_ns = 100'000;            // the shortest the system allows
constexpr int64_t settle_wait_ns = 1'000'000'000;

// A standard signal, which the system holds once however often it is sent before it is taken:
// a main thread that cannot take it for a while (stopped, or an emulator's) is not sent a
// queue of them, which would fill the system's room for queued signals. Its default is to be
// ignored, so a stray one from outside changes nothing either.
int wake_signal() { return SIGURG; }
// Sent by the main thread to the taking thread before a failure is reported, and back as the
// answer; blocked in every thread, so it is only ever taken by a wait for it.
int settle_signal() { return SIGRTMIN + 1; }

// Some systems' least thread stack is above what the thread needs (131072 bytes on aarch64
// with Debian 12's C library), and a stack below it is refused.
size_t taker_stack_size() {
    const long least = sysconf(_SC_THREAD_STACK_MIN);
    return least > 0 ? std::max(taker_stack_bytes, static_cast<size_t>(least)) : taker_stack_bytes;
}

extern "C" {
static void on_wake(int) {}
}  // extern "C"

// Asks the scheduler for short turns for the calling thread, which sleeps almost always: a
// thread that wakes with a slice shorter than the running one's takes the processor from it
// at once, where otherwise it would wait for the end of that one's slice, some 3 ms on 15
// processors (tried: without it the thread waited a median 2.5 to 6 ms on a busy machine,
// no better than the main thread). Nothing else changes: the policy and the nice value stay,
// and a system that does not know the setting keeps its own.
void ask_for_short_turns() {
    struct SchedulerAttributes {  // the system's own record, its first version
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    };
    static_assert(sizeof(SchedulerAttributes) == 48);
    if (sched_getscheduler(0) != SCHED_OTHER) return;
    errno = 0;
    const int nice_value = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (errno != 0) return;
    SchedulerAttributes attributes = {};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = nice_value;
    attributes.runtime = taker_slice_ns;
    syscall(SYS_sched_setattr, 0, &attributes, 0u);
}

extern "C" {
static void* take_interrupts(void*) {
    ask_for_short_turns();
    const timespec again = {0, wake_again_ns};
    for (;;) {
        siginfo_t info;
        const int taken = interrupt_pending() ? sigtimedwait(&taken_signals, &info, &again)
                                              : sigwaitinfo(&taken_signals, &info);
        // A request to settle is answered only once every signal taken before it is recorded:
        // the signals are taken one after another.
        if (taken == settle_signal())
            pthread_kill(main_thread, settle_signal());
        else if (taken > 0)
            record(taken);
        if (taken > 0 && taken != settle_signal() && main_thread_ending.load())
            pthread_kill(main_thread, taken);
        if (interrupt_pending()) pthread_kill(main_thread, wake_signal());
    }
}
}  // extern "C"

// Starts the thread that takes the interrupts, with the caught signals blocked in the main
// thread first; where no thread can be had, the main thread takes them itself, through the
// handler, as a single-threaded program would.
void start_interrupt_taker() {
    struct sigaction wake = {};
    wake.sa_handler = on_wake;
    sigemptyset(&wake.sa_mask);
    wake.sa_flags = 0;  // no restart: the blocked call returns with EINTR
    sigaction(wake_signal(), &wake, nullptr);
    sigset_t wake_only;
    sigemptyset(&wake_only);
    sigaddset(&wake_only, wake_signal());
    pthread_sigmask(SIG_UNBLOCK, &wake_only, nullptr);

    main_thread = pthread_self();
    sigemptyset(&settle_only);
    sigaddset(&settle_only, settle_signal());
    taken_signals = caught_signals;
    sigaddset(&taken_signals, settle_signal());
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &taken_signals, &before);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        taker_started = pthread_attr_setstacksize(&attributes, taker_stack_size()) == 0 &&
                        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                        pthread_create(&taker_thread, &attributes, take_interrupts, nullptr) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!taker_started) pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

void install_interrupt_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    sigemptyset(&caught_signals);
    for (const InterruptSignal& s : interrupt_signals)
        if (!stays_ignored(s)) sigaddset(&caught_signals, s.signal_number);
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    action.sa_mask = caught_signals;
    action.sa_flags = 0;  // no restart: a blocked read or write returns and the flag is seen
    for (const InterruptSignal& s : interrupt_signals)
        if (sigismember(&caught_signals, s.signal_number) == 1)
            sigaction(s.signal_number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    start_interrupt_taker();
}

int interrupt_wake_fd() { return wake_pipe[0]; }

void leave_signals_to_this_thread() { main_thread_ending.store(true); }

// A caught signal still pending is taken here; one that the taking thread has taken but not
// yet recorded is waited for, through a request that it answers once it has recorded what it
// took before. A taking thread that does not answer within a second (stopped, say) is given up.
void settle_interrupts() {
    if (!taker_started || !pthread_equal(pthread_self(), main_thread) || interrupt_pending())
        return;
    const timespec now = {0, 0};
    siginfo_t info;
    if (const int taken = sigtimedwait(&caught_signals, &info, &now); taken > 0) {
        record(taken);
        return;
    }
    if (pthread_kill(taker_thread, settle_signal()) != 0) return;
    const int64_t deadline = monotonic_ns() + settle_wait_ns;
    for (int64_t left = settle_wait_ns; left > 0 && !interrupt_pending();
         left = deadline - monotonic_ns()) {
        const timespec wait = {static_cast<time_t>(left / 1'000'000'000), left % 1'000'000'000};
        const int answer = sigtimedwait(&settle_only, &info, &wait);
        // Else cut short by the wake signal, which an interrupt just recorded sends.
        if (answer == settle_signal() || (answer < 0 && errno == EAGAIN)) return;
    }
}

void handle_interrupt() {
    const int signal_number = pending_interrupt.load(std::memory_order_relaxed);
    for (const InterruptSignal& s : interrupt_signals) {
        if (s.signal_number != signal_number) continue;
        if (!s.report) end_as_signal(signal_number);
        fail_on_interrupt(*s.report);
    }
    fail_on_interrupt(*interrupt_signals[0].report);
}

}  // namespace tumbril::core
