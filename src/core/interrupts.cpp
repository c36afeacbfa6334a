// Console interrupts: a handler that records and wakes, and the report they end with.
#include "core/interrupts.h"

#include "core/failure.h"

#include <csignal>
#include <fcntl.h>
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

struct InterruptKind {
    int signal_number;
    const char* event;
    int exit_status;
};

// An interrupted run is not a success, so control-C ends with the shell's 128 + SIGINT.
constexpr InterruptKind interrupt_kinds[] = {
    {SIGINT, "control-C", 130},
    {SIGQUIT, "control-BREAK", 1},
    {SIGHUP, "window-CLOSE", 2},
};

}  // namespace

void install_interrupt_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    for (const InterruptKind& kind : interrupt_kinds) sigaddset(&action.sa_mask, kind.signal_number);
    action.sa_flags = 0;  // no restart: a blocked read or write returns and the flag is seen
    for (const InterruptKind& kind : interrupt_kinds) sigaction(kind.signal_number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
}

int interrupt_wake_fd() { return wake_pipe[0]; }

void handle_interrupt() {
    const int signal_number = pending_interrupt.load(std::memory_order_relaxed);
    InterruptKind kind = interrupt_kinds[0];
    for (const InterruptKind& k : interrupt_kinds)
        if (k.signal_number == signal_number) kind = k;
    end_with_report(failure_report_text(Failure::interrupt, 0, kind.event), kind.exit_status);
}

}  // namespace tumbril::core
