// The program: banner, dialogue, results files, arrays, trials, rows, end.
#ifndef TUMBRIL_DRIVER_RUN_H
#define TUMBRIL_DRIVER_RUN_H

#include "engine/lane_path.h"

namespace tumbril::driver {

// The whole run, its throws on the lane path of `lane_paths` that TUMBRILCOXAST_LANES names
// (the best one there when it names none); returns the exit status of a normal end (0). Every
// failure ends the process from where it happens, with its report.
int run_program(int argument_count, char** arguments, engine::LanePaths lane_paths);

}  // namespace tumbril::driver

#endif
