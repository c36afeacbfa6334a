#include "traced_threads.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(5);

// The thread's next stop, within the patience; false once it has ended (then waited for) or
// when it does not stop in time.
bool next_stop(TracedThread& thread, int& status) {
    const auto give_up = Clock::now() + patience;
    while (Clock::now() < give_up) {
        const pid_t got = waitpid(thread.tid, &status, __WALL | WNOHANG);
        if (got == thread.tid) {
            thread.ended = !WIFSTOPPED(status);
            return !thread.ended;
        }
        if (got < 0) {
            thread.ended = true;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

// What the thread stopped for: a call's entry or return (then `info` says which), or anything
// else, a signal of its own included (kept to be passed on).
enum class Stop { call, other, gone };

Stop resume_to_next_stop(TracedThread& thread, __ptrace_syscall_info& info) {
    if (ptrace(PTRACE_SYSCALL, thread.tid, nullptr,
               reinterpret_cast<void*>(long{thread.pass_on})) != 0)
        return Stop::gone;
    thread.pass_on = 0;
    int status = 0;
    if (!next_stop(thread, status)) return Stop::gone;
    const int stop = WSTOPSIG(status);
    if (stop == (SIGTRAP | 0x80))
        return ptrace(PTRACE_GET_SYSCALL_INFO, thread.tid, reinterpret_cast<void*>(sizeof info),
                      &info) > 0
                   ? Stop::call
                   : Stop::gone;
    if (status >> 16 == 0 && stop != SIGTRAP) thread.pass_on = stop;  // a signal-delivery-stop
    return Stop::other;
}

// Runs the thread until a call's stop that `wanted` accepts.
template <typename Wanted>
bool run_to(TracedThread& thread, Wanted wanted) {
    __ptrace_syscall_info info{};
    for (Stop stop; (stop = resume_to_next_stop(thread, info)) != Stop::gone;)
        if (stop == Stop::call && wanted(info)) return true;
    return false;
}

uint64_t status_mask(const std::string& status_path, const std::string& field) {
    std::ifstream status(status_path);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()), nullptr, 16);
    return 0;
}

std::string task_status(pid_t pid, pid_t tid) {
    return "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/status";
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

bool trace_thread(pid_t tid, TracedThread& thread) {
    thread = TracedThread{tid};
    if (ptrace(PTRACE_SEIZE, tid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0 ||
        ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0)
        return false;
    int status = 0;
    if (!next_stop(thread, status)) return false;
    // A signal of its own that it was about to take stops it first: kept for when it goes on.
    if (status >> 16 == 0 && WSTOPSIG(status) != SIGTRAP) thread.pass_on = WSTOPSIG(status);
    return true;
}

bool run_to_call_entry(TracedThread& thread, long syscall_number, long first_argument) {
    return run_to(thread, [&](const __ptrace_syscall_info& info) {
        return info.op == PTRACE_SYSCALL_INFO_ENTRY &&
               static_cast<long>(info.entry.nr) == syscall_number &&
               static_cast<long>(info.entry.args[0]) == first_argument;
    });
}

bool run_to_call_return(TracedThread& thread, long syscall_number, std::optional<long> result,
                        std::optional<long> first_argument) {
    bool entered = false;
    return run_to(thread, [&](const __ptrace_syscall_info& info) {
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
            entered = static_cast<long>(info.entry.nr) == syscall_number &&
                      (!first_argument || static_cast<long>(info.entry.args[0]) == *first_argument);
        return info.op == PTRACE_SYSCALL_INFO_EXIT && entered &&
               (!result || info.exit.rval == *result);
    });
}

bool let_go_with_a_signal_spent(TracedThread& thread) {
    // The call, cut short by the pending signal, returns; the signal's delivery stops the
    // thread and is suppressed; the call then begins again, and the thread goes on from there.
    __ptrace_syscall_info info{};
    bool spent = false;
    for (Stop stop; (stop = resume_to_next_stop(thread, info)) != Stop::gone;) {
        if (!spent && stop == Stop::other && thread.pass_on != 0) {
            thread.pass_on = 0;
            spent = true;
        } else if (spent && stop == Stop::call && info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            let_go(thread);
            return true;
        }
    }
    return false;
}

void let_go(TracedThread& thread) {
    if (thread.ended) return;
    if (ptrace(PTRACE_DETACH, thread.tid, nullptr, reinterpret_cast<void*>(long{thread.pass_on})) ==
        0) {
        thread.ended = true;  // no longer this thread's to wait for
        return;
    }
    // Not stopped: it is on its way out with its process, and only its tracer may wait for it,
    // which the process's own end waits for in turn.
    int status = 0;
    while (next_stop(thread, status)) ptrace(PTRACE_CONT, thread.tid, nullptr, nullptr);
    thread.ended = true;
}

bool ended_by_now(TracedThread& thread) {
    int status = 0;
    if (!thread.ended && waitpid(thread.tid, &status, __WALL | WNOHANG) == thread.tid)
        thread.ended = !WIFSTOPPED(status);
    return thread.ended;
}

void await_end(TracedThread& thread) {
    int status = 0;
    while (!thread.ended && next_stop(thread, status)) {
        // Stopped again on its way out: let it go on to its end.
        ptrace(PTRACE_CONT, thread.tid, nullptr, nullptr);
    }
    let_go(thread);  // still there after the patience: let it go on, so that its process can end
}

bool signal_at_syscall_return(pid_t pid, long syscall_number, long first_argument, long result,
                              int signal_number) {
    TracedThread child;
    if (!trace_thread(pid, child)) return false;
    if (!run_to_call_return(child, syscall_number, result, first_argument)) {
        let_go(child);
        return false;
    }
    // Queued now, the signal is delivered before the call's caller runs on.
    kill(pid, signal_number);
    while (child.pass_on != signal_number) {
        __ptrace_syscall_info info{};
        if (resume_to_next_stop(child, info) == Stop::gone) return false;
    }
    let_go(child);
    return true;
}

bool call_at_syscall_return(pid_t pid, long syscall_number, long first_argument,
                            const std::function<void()>& while_held) {
    TracedThread main_thread;
    if (!trace_thread(pid, main_thread)) return false;
    const bool there =
        run_to_call_return(main_thread, syscall_number, std::nullopt, first_argument);
    if (there) while_held();
    let_go(main_thread);
    return there;
}

uint64_t signals_pending_for_thread(pid_t pid, pid_t tid) {
    return status_mask(task_status(pid, tid), "SigPnd:");
}

uint64_t signals_pending_for_process(pid_t pid) {
    return status_mask("/proc/" + std::to_string(pid) + "/status", "ShdPnd:");
}

pid_t signal_taking_thread(pid_t pid) {
    pid_t found = 0;
    within_seconds([&] {
        std::error_code error;
        for (std::filesystem::directory_iterator
                 it("/proc/" + std::to_string(pid) + "/task", error),
             end;
             !error && it != end; it.increment(error)) {
            const pid_t tid = std::stoi(it->path().filename());
            if (tid != pid && !holds_signal(status_mask(task_status(pid, tid), "SigBlk:"), SIGINT))
                found = tid;
        }
        return found != 0;
    });
    return found;
}

bool within_seconds(const std::function<bool()>& condition) {
    const auto give_up = Clock::now() + patience;
    while (!condition()) {
        if (Clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}
