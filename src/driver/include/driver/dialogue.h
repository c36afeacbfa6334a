// The questions of the dialogue, asked until the answers make a run the program can do.
#ifndef TUMBRIL_DRIVER_DIALOGUE_H
#define TUMBRIL_DRIVER_DIALOGUE_H

#include "driver/console.h"
#include "engine/settings.h"

namespace tumbril::driver {

// Asks the mode until it is 0 or 1, then the questions of that mode, the dice and faces again
// for as long as the plan of the answers says so; returns the plan's settings.
engine::RunSettings run_dialogue(Console& console);

}  // namespace tumbril::driver

#endif
