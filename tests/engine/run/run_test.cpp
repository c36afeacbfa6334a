// The engine runs once: its count tables go on from every throw since the start, so a second
// run would count on top of the first and give tables of no run.
#include "engine_fixture.h"

#include <gtest/gtest.h>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// A second run is a fault of the program: it ends with a message, in a release build as in a
// debug one, before it throws anything.
TEST(EngineDeathTest, ASecondRunEndsWithAMessage) {
    // Automatic mode with one face settles at check 3, after 20000 throws.
    EngineFixture e(Mode::statistical, 1, 1, {}, 1, true);
    const EngineResult first = e.run_whole();
    ASSERT_EQ(first.tables.at_least_counts.size(), 1u);
    EXPECT_EQ(first.tables.at_least_counts[0], 20000);
    // Under user-mode emulation the emulator adds a line of its own on the abort.
    EXPECT_DEATH(e.run_whole(), "^tumbrilcoxast: the trial engine runs once\n(qemu: [^\n]*\n)?$");
    EXPECT_EQ(e.at_least_counts(), std::vector<int32_t>{20000}) << "untouched";
}

}  // namespace
