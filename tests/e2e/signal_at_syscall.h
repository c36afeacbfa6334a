// A signal delivered at an exact point of a child's run: as one of its system calls returns,
// before its next instruction, so that a test can make a moment that timing cannot.
#ifndef TUMBRIL_TESTS_SIGNAL_AT_SYSCALL_H
#define TUMBRIL_TESTS_SIGNAL_AT_SYSCALL_H

#include <functional>
#include <sys/types.h>

// Whether this process may trace a child of its own here.
bool tracing_possible();

// Traces the child `pid` (a child of this thread) until a call of `syscall_number` whose
// first argument is `first_argument` returns `result`; then has `signal_number` delivered
// to it there and lets it go on untraced. False when the child cannot be traced or ends
// first (it has then been waited for).
bool signal_at_syscall_return(pid_t pid, long syscall_number, long first_argument, long result,
                              int signal_number);

// Traces the process `pid` (a child of this thread or not, where the system lets this process
// trace it) until a call of `syscall_number` by its main thread whose first argument is
// `first_argument` returns; calls `while_held` with that thread held there, before its next
// instruction, then lets it go on untraced. False when it cannot be traced or ends first.
bool call_at_syscall_return(pid_t pid, long syscall_number, long first_argument,
                            const std::function<void()>& while_held);

#endif
