// The plan of a run, made once from the answers as the dialogue took them.
#ifndef TUMBRIL_DRIVER_RUN_PLAN_H
#define TUMBRIL_DRIVER_RUN_PLAN_H

#include "engine/settings.h"

#include <cstdint>
#include <string_view>

namespace tumbril::driver {

// The answers as typed; the throws and the random reply only in statistical mode.
struct Answers {
    engine::Mode mode = engine::Mode::statistical;
    int32_t throws = 0;
    int32_t dice = 0;
    int32_t faces = 0;
    std::string_view random_reply;
};

// What the answers make of the run.
enum class Verdict {
    run,                    // the settings are the run's
    beyond_reach,           // arrays beyond any reach: the settings go on, and their
                            // allocation ends the run with 179
    outside_domain,         // ask the dice and faces again: dice < 0, faces < 1 or N x F too big
    too_many_combinations,  // ask them again: F^N beyond 32 bits in systematic mode
};
struct Plan {
    Verdict verdict;
    engine::RunSettings settings;  // for run and beyond_reach
};

// The plan of the answers; a pure function.
Plan plan_run(const Answers& answers);

}  // namespace tumbril::driver

#endif
