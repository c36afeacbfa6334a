// The program's options: with no argument the dialogue runs; the one argument may ask for the
// usage or the version; anything else is refused before anything is opened.
#ifndef TUMBRIL_DRIVER_OPTIONS_H
#define TUMBRIL_DRIVER_OPTIONS_H

#include <optional>
#include <string_view>

namespace tumbril::driver {

// With no argument: nothing, and the dialogue runs. With --help, -h, --version or -V alone:
// writes the usage or the version to standard output and returns the exit status (0; failure
// 38, unit -1, ends the program when standard output cannot be written); the version's second
// line names `lane_path`, the lane path a run would take. A "--" after them, or alone, ends the
// options and changes nothing. Any other argument, or one more after an option or after "--",
// ends the program with failure 3 naming it.
std::optional<int> run_option(int argument_count, char** arguments, std::string_view lane_path);

}  // namespace tumbril::driver

#endif
