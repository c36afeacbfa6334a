// The threads of a running program, as the system shows them.
#ifndef TUMBRIL_TESTS_PROGRAM_THREADS_H
#define TUMBRIL_TESTS_PROGRAM_THREADS_H

#include <string>
#include <sys/types.h>

// Whether the process has ended (a zombie, or gone).
bool has_ended(pid_t pid);

// How many threads the process has.
int thread_count(pid_t pid);

// How many threads `program` (the program under test when empty) has while it waits at its
// first prompt, before any work: its own, the one that takes the interrupt signals, and any
// that an instrumented build's runtime keeps. Looked at once per program.
int threads_before_the_work(const std::string& program = "");

// Looks at the running program until it has more than `before_the_work` threads (as
// threads_before_the_work counts them, before the run starts), or has ended, or a minute has
// passed; true in the first case. Nothing is read from it meanwhile, so the run must not wait
// for its output to be taken.
bool saw_threads(pid_t pid, int before_the_work);

#endif
