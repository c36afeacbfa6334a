// The program's options: only the first argument is looked at, and only for the usage and the
// version; without them the dialogue runs, whatever else was given.
#ifndef TUMBRIL_DRIVER_OPTIONS_H
#define TUMBRIL_DRIVER_OPTIONS_H

#include <optional>

namespace tumbril::driver {

// When the first argument asks for the usage or the version: writes it to standard output and
// returns the exit status (0; failure 38, unit -1, ends the program when standard output cannot
// be written). Otherwise nothing.
std::optional<int> run_option(int argument_count, char** arguments);

}  // namespace tumbril::driver

#endif
