// check_convergence: which check throws, which compares, what the progress line shows, and when
// the loop finishes.
#include "automatic/convergence_seam.h"
#include "captured_output.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Two at-least entries and three sum entries (two dice, two faces), the previous tables
// starting as zeros as the program's do; automatic mode after its first run of 10000 throws.
struct Fixture {
    RunSettings settings{.mode = Mode::statistical,
                         .dice_count = 2,
                         .face_count = 2,
                         .combinations = 4,
                         .trial_count = batch_size,
                         .auto_trials = true,
                         .seed = {}};
    MemoryBudget budget = unlimited_memory_budget();
    RunTables tables = allocate_run_tables(settings, budget);
    Tallies& t = tables.tallies;
    Convergence state{0, {1, batch_size}};
    CapturedOutput console;
    explicit Fixture(bool interactive = false) : console(interactive) {
        set(t.at_least_probabilities, {1.0, 0.5});
        set(t.sum_probabilities, {0.25, 0.5, 0.25});
    }
    static void set(RunArray<double>& table, std::vector<double> values) {
        ASSERT_EQ(values.size(), table.size());
        for (size_t i = 0; i < values.size(); ++i) table[i] = values[i];
    }
    static std::vector<double> get(const RunArray<double>& table) {
        return std::vector<double>(table.data(), table.data() + table.size());
    }
    // Whether another batch is due.
    bool check() {
        return check_convergence(settings, state, t, console.out) == Check::another_batch_due;
    }
};

TEST(Convergence, WithoutAutomaticModeTheFirstCheckFinishes) {
    Fixture f;
    f.settings.auto_trials = false;
    f.state.batch = {1, 36};
    EXPECT_FALSE(f.check());
    EXPECT_EQ(f.state.batch.last, 36);
    EXPECT_EQ(f.console.take(), "");
}

// Check 1 goes on at once with an empty run: the window starts one above its end, no copy, no
// line.
TEST(Convergence, FirstCheckMakesNoThrows) {
    Fixture f;
    EXPECT_TRUE(f.check());
    EXPECT_EQ(f.state.iteration, 1);
    EXPECT_EQ(f.state.batch.first, 10001);
    EXPECT_EQ(f.state.batch.last, 10000);
    EXPECT_EQ(f.get(f.t.previous_at_least_probabilities), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(f.console.take(), "");
}

// Check 2 compares with the zeroed previous tables: an error of 1, shown as asterisks.
TEST(Convergence, SecondCheckWritesTheFirstProgressLine) {
    Fixture f;
    ASSERT_TRUE(f.check());
    ASSERT_TRUE(f.check());
    EXPECT_EQ(f.state.iteration, 2);
    EXPECT_EQ(f.state.batch.first, 10001);
    EXPECT_EQ(f.state.batch.last, 20000);
    EXPECT_EQ(f.get(f.t.previous_at_least_probabilities), f.get(f.t.at_least_probabilities));
    EXPECT_EQ(f.get(f.t.previous_sum_probabilities), f.get(f.t.sum_probabilities));
    EXPECT_EQ(f.console.take(), ">> Iterazione     2   Error =  *********\r\n");

    // Nothing moved since: the third check finishes and writes nothing.
    EXPECT_FALSE(f.check());
    EXPECT_EQ(f.state.batch.last, 20000);
    EXPECT_EQ(f.console.take(), "");
}

// The sum table alone can keep the loop going; the line still shows the at-least error.
TEST(Convergence, OnlyTheSumErrorAboveToleranceGoesOn) {
    Fixture f;
    f.check();
    f.check();
    f.console.take();
    f.t.at_least_probabilities[1] += 0.0000329;
    f.t.sum_probabilities[0] += 0.001;
    EXPECT_TRUE(f.check());
    EXPECT_EQ(f.state.iteration, 3);
    EXPECT_EQ(f.state.batch.first, 20001);
    EXPECT_EQ(f.state.batch.last, 30000);
    EXPECT_EQ(f.console.take(), ">> Iterazione     3   Error =  .00003290\r\n");
}

// Both comparisons are strict: an error of exactly the tolerance counts as settled.
TEST(Convergence, ErrorsEqualToTheToleranceFinish) {
    Fixture f;
    f.set(f.t.at_least_probabilities, {convergence_tolerance, 0.0});
    f.set(f.t.sum_probabilities, {0.0, convergence_tolerance, 0.0});
    f.check();
    EXPECT_FALSE(f.check());
    EXPECT_EQ(f.console.take(), "");
}

// Differences that are not numbers are passed over (the tables of a run with trial_count 0).
TEST(Convergence, NotANumberDifferencesCountAsSettled) {
    const double nan = std::nan("");
    Fixture f;
    f.set(f.t.at_least_probabilities, {nan, nan});
    f.set(f.t.sum_probabilities, {nan, nan, nan});
    f.check();
    EXPECT_FALSE(f.check());

    Fixture g;
    g.set(g.t.at_least_probabilities, {nan, nan});
    g.set(g.t.sum_probabilities, {nan, 0.5, nan});  // one real difference above the tolerance
    g.check();
    EXPECT_TRUE(g.check());
    EXPECT_EQ(g.console.take(), ">> Iterazione     2   Error =  .00000000\r\n");
}

// The last batch that fits in 32 bits ends at 2147480000; after it the engine stops and says so.
TEST(Convergence, StopsWhenTheThrowCountWouldLeave32Bits) {
    Fixture f;
    f.state.iteration = 214747;
    f.state.batch = {2147460001, 2147470000};
    EXPECT_TRUE(f.check());
    EXPECT_EQ(f.state.batch.first, 2147470001);
    EXPECT_EQ(f.state.batch.last, 2147480000);
    f.console.take();
    f.t.at_least_probabilities[0] = 0.5;  // still moving
    EXPECT_FALSE(f.check());
    EXPECT_EQ(f.state.batch.last, 2147480000);
    std::string said = f.console.take();
    EXPECT_EQ(said.find(">> Iterazione"), std::string::npos);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.substr(said.size() - 2), "\r\n");
    EXPECT_EQ(said.find("\r\n"), said.size() - 2) << "one line";
}

// A terminal sees each progress line as the batch it announces starts.
TEST(Convergence, ProgressLineReachesATerminalAtOnce) {
    Fixture f{true};
    f.check();
    f.check();
    EXPECT_EQ(f.console.out.buffered(), 0u) << "nothing left in the buffer";
    EXPECT_EQ(f.console.take(), ">> Iterazione     2   Error =  *********\r\n");
}

}  // namespace
