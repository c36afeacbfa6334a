// The questions of the dialogue, asked until the answers make a run the program can do.
#ifndef TUMBRIL_DRIVER_DIALOGUE_H
#define TUMBRIL_DRIVER_DIALOGUE_H

#include "driver/console.h"
#include "engine/settings.h"

#include <string>

namespace tumbril::driver {

// Asks the mode until it is 0 or 1, then the questions of that mode, and fills the settings
// (trial_count holds the throws answer; the run settles it and auto_trials later). In
// statistical mode `random_reply` gets the reply to the random-number question.
void run_dialogue(Console& console, engine::RunSettings& settings, std::string& random_reply);

}  // namespace tumbril::driver

#endif
