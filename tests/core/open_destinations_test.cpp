// The registry of open destinations: what the failure path reaches, and what it refuses.
#include "core/open_destinations.h"
#include "captured_output.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tumbril::core;

namespace {

// Every destination the program can have open at once fits; closing one frees its place, and
// so does dropping one that was never closed.
TEST(OpenDestinations, AsManyAsTheProgramOpensFitAndComeBack) {
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<CapturedOutput>> open;
        for (int i = 0; i < most_open_destinations; ++i)
            open.push_back(std::make_unique<CapturedOutput>());
        open.back()->out.close();
    }
}

// One more than the registry holds is a fault of the program: it ends with a message, in a
// release build as in a debug one.
TEST(OpenDestinationsDeathTest, OneBeyondTheMostEndsWithAMessage) {
    EXPECT_DEATH(
        {
            std::vector<std::unique_ptr<CapturedOutput>> open;
            for (int i = 0; i <= most_open_destinations; ++i)
                open.push_back(std::make_unique<CapturedOutput>());
        },
        "too many open destinations");
}

}  // namespace
