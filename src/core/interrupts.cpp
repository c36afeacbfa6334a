// Console interrupts: a handler that records and wakes, and the report they end with.
#include "core/interrupts.h"

#include "core/failure.h"

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace tumbril::core {

std::atomic<int> pending_interrupt{0};

namespace {

int wake_pipe[2] = {-1, -1};

extern "C" void on_interrupt(int signal_number) {
    int none = 0;
    pending_interrupt.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
    if (wake_pipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
}

struct InterruptSignal {
    int signal_number;
    std::optional<Interrupt> report;  // none: the end is the signal's own, without a report
};

// The signals that end a run early: the handler, the workers' signal masks and the ending all
// take them from here. SIGTERM, what kill, timeout and service managers send, ends as the
// console's interrupts do but with no report, by the signal itself, so that the sender sees it.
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
    return sigaction(s.signal_number, nullptr, &inherited) == 0 &&
           inherited.sa_handler == SIG_IGN;
}

}  // namespace

void install_interrupt_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    add_interrupt_signals(action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read or write returns and the flag is seen
    for (const InterruptSignal& s : interrupt_signals)
        if (!stays_ignored(s)) sigaction(s.signal_number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int interrupt_wake_fd() { return wake_pipe[0]; }

void add_interrupt_signals(sigset_t& set) {
    for (const InterruptSignal& s : interrupt_signals) sigaddset(&set, s.signal_number);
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
