#include "signal_at_syscall.h"

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Traces `pid` from now on; it stops at once.
bool seize(pid_t pid) {
    return ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) ==
               0 &&
           ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) == 0;
}

// A stop of the tracee that concerns the caller: a signal about to be delivered to it, or the
// return of the call sought, with its result.
struct TraceStop {
    int signal = 0;
    long result = 0;
};

// The tracee on to its next system call or signal, delivering `signal_number` (one of its own).
bool go_on(pid_t pid, int signal_number) {
    return ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long{signal_number})) == 0;
}

void let_go(pid_t pid, int signal_number = 0) {
    ptrace(PTRACE_DETACH, pid, nullptr, reinterpret_cast<void*>(long{signal_number}));
}

// Waits for the tracee's next stop that concerns the caller, a signal or the return of a call
// of `syscall_number` whose first argument is `first_argument`, letting it go on from every
// other; false once it has ended or cannot go on.
bool next_stop(pid_t pid, long syscall_number, long first_argument, TraceStop& found) {
    bool entered_the_call = false;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status)) return false;
        const int stop = WSTOPSIG(status);
        if (stop == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <=
                0)
                return false;
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                entered_the_call = static_cast<long>(info.entry.nr) == syscall_number &&
                                   static_cast<long>(info.entry.args[0]) == first_argument;
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && entered_the_call) {
                found = {0, static_cast<long>(info.exit.rval)};
                return true;
            }
        } else if (status >> 16 == 0 && stop != SIGTRAP) {  // a signal-delivery-stop
            found = {stop, 0};
            return true;
        }
        if (!go_on(pid, 0)) return false;
    }
}

}  // namespace

bool tracing_possible() {
    const pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const bool seized = ptrace(PTRACE_SEIZE, child, nullptr, nullptr) == 0;
    kill(child, SIGKILL);
    waitpid(child, nullptr, __WALL);
    return seized;
}

bool signal_at_syscall_return(pid_t pid, long syscall_number, long first_argument, long result,
                              int signal_number) {
    if (!seize(pid)) return false;
    bool signalled = false;
    TraceStop stop;
    while (next_stop(pid, syscall_number, first_argument, stop)) {
        int pass_on = 0;
        if (stop.signal != 0) {
            if (signalled && stop.signal == signal_number) {
                let_go(pid, signal_number);
                return true;
            }
            pass_on = stop.signal;  // one of the child's own, delivered as it goes on
        } else if (stop.result == result && !signalled) {
            // Queued now, the signal is delivered before the call's caller runs on.
            kill(pid, signal_number);
            signalled = true;
        }
        if (!go_on(pid, pass_on)) break;
    }
    let_go(pid);
    return false;
}

bool call_at_syscall_return(pid_t pid, long syscall_number, long first_argument,
                            const std::function<void()>& while_held) {
    if (!seize(pid)) return false;
    TraceStop stop;
    while (next_stop(pid, syscall_number, first_argument, stop)) {
        if (stop.signal == 0) {
            while_held();
            let_go(pid);
            return true;
        }
        if (!go_on(pid, stop.signal)) break;
    }
    let_go(pid);
    return false;
}
