// The threads of a running program, as the system shows them.
#ifndef TUMBRIL_TESTS_PROGRAM_THREADS_H
#define TUMBRIL_TESTS_PROGRAM_THREADS_H

#include <sys/types.h>

// Whether the process has ended (a zombie, or gone).
bool has_ended(pid_t pid);

// How many threads the process has.
int thread_count(pid_t pid);

// Looks at the running program until it has a thread besides its own and the one that takes
// the interrupt signals, or has ended, or a minute has passed; true in the first case. Nothing
// is read from it meanwhile, so the run must not wait for its output to be taken.
bool saw_threads(pid_t pid);

#endif
