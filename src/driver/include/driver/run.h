// The program: banner, dialogue, results files, arrays, trials, rows, end.
#ifndef TUMBRIL_DRIVER_RUN_H
#define TUMBRIL_DRIVER_RUN_H

namespace tumbril::driver {

// The whole run; returns the exit status of a normal end (0). Every failure ends the process
// from where it happens, with its report.
int run_program(int argument_count, char** arguments);

}  // namespace tumbril::driver

#endif
