#include "signal_at_syscall.h"

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The next stop of the traced child; false once it has ended.
bool next_stop(pid_t pid, int& status) {
    return waitpid(pid, &status, __WALL) == pid && WIFSTOPPED(status);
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
    if (ptrace(PTRACE_SEIZE, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0 ||
        ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0)
        return false;
    int status = 0;
    bool entered_the_call = false, signalled = false;
    int pass_on = 0;  // a signal of the child's own, delivered as it goes on
    while (next_stop(pid, status)) {
        const int stop = WSTOPSIG(status);
        if (signalled && stop == signal_number) {
            ptrace(PTRACE_DETACH, pid, nullptr, reinterpret_cast<void*>(long{signal_number}));
            return true;
        }
        if (stop == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info) <=
                0)
                break;
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                entered_the_call = static_cast<long>(info.entry.nr) == syscall_number &&
                                   static_cast<long>(info.entry.args[0]) == first_argument;
            } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && entered_the_call &&
                       info.exit.rval == result && !signalled) {
                // Queued now, the signal is delivered before the call's caller runs on.
                kill(pid, signal_number);
                signalled = true;
            }
        } else if (status >> 16 == 0 && stop != SIGTRAP) {
            pass_on = stop;  // a signal-delivery-stop
        }
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(long{pass_on})) != 0)
            break;
        pass_on = 0;
    }
    ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    return false;
}
