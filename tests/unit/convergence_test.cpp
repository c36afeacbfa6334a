// check_convergence: which check throws, which compares, what the progress line shows, and when
// the loop finishes.
#include "driver/driver.h"
#include "engine/engine.h"
#include "report/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two at-least entries and three sum entries, the previous tables starting as zeros.
struct Fixture {
    RunSettings settings;
    std::vector<double> at_least{1.0, 0.5}, sums{0.25, 0.5, 0.25};
    std::vector<double> previous_at_least{0.0, 0.0}, previous_sums{0.0, 0.0, 0.0};
    TrialEngine engine;
    Fixture() {
        settings.mode = 0;
        settings.dice_count = 2;
        settings.face_count = 2;
        settings.trial_count = batch_size;
        settings.auto_trials = true;
        engine.settings = &settings;
        Tallies& t = engine.tallies;
        t.dice_count = 2;
        t.face_count = 2;
        t.sum_size = 3;
        t.at_least_probabilities = at_least.data();
        t.sum_probabilities = sums.data();
        t.previous_at_least_probabilities = previous_at_least.data();
        t.previous_sum_probabilities = previous_sums.data();
    }
};

// What the check wrote to the console, taken out of its buffer.
std::string take_console_output() {
    Destination& console = console_output();
    std::string text(console.buffer ? console.buffer : "", console.used);
    console.used = 0;
    return text;
}

class Convergence : public ::testing::Test {
protected:
    void SetUp() override {
        // Progress lines go straight out to a terminal; the checks below read them buffered.
        if (isatty(1)) GTEST_SKIP() << "standard output is a terminal";
        take_console_output();
    }
};

TEST_F(Convergence, WithoutAutomaticModeTheFirstCheckFinishes) {
    Fixture f;
    f.settings.auto_trials = false;
    f.settings.trial_count = 36;
    EXPECT_FALSE(check_convergence(f.engine));
    EXPECT_EQ(f.settings.trial_count, 36);
    EXPECT_EQ(take_console_output(), "");
}

// Check 1 goes on at once with an empty run: first_trial one above trial_count, no copy, no line.
TEST_F(Convergence, FirstCheckMakesNoThrows) {
    Fixture f;
    EXPECT_TRUE(check_convergence(f.engine));
    EXPECT_EQ(f.engine.iteration, 1);
    EXPECT_EQ(f.engine.first_trial, 10001);
    EXPECT_EQ(f.settings.trial_count, 10000);
    EXPECT_EQ(f.previous_at_least, (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(take_console_output(), "");
}

// Check 2 compares with the zeroed previous tables: an error of 1, shown as asterisks.
TEST_F(Convergence, SecondCheckWritesTheFirstProgressLine) {
    Fixture f;
    ASSERT_TRUE(check_convergence(f.engine));
    ASSERT_TRUE(check_convergence(f.engine));
    EXPECT_EQ(f.engine.iteration, 2);
    EXPECT_EQ(f.engine.first_trial, 10001);
    EXPECT_EQ(f.settings.trial_count, 20000);
    EXPECT_EQ(f.previous_at_least, f.at_least);
    EXPECT_EQ(f.previous_sums, f.sums);
    EXPECT_EQ(take_console_output(), ">> Iterazione     2   Error =  *********\r\n");

    // Nothing moved since: the third check finishes and writes nothing.
    EXPECT_FALSE(check_convergence(f.engine));
    EXPECT_EQ(f.settings.trial_count, 20000);
    EXPECT_EQ(take_console_output(), "");
}

// The sum table alone can keep the loop going; the line still shows the at-least error.
TEST_F(Convergence, OnlyTheSumErrorAboveToleranceGoesOn) {
    Fixture f;
    check_convergence(f.engine);
    check_convergence(f.engine);
    take_console_output();
    f.at_least[1] += 0.0000329;
    f.sums[0] += 0.001;
    EXPECT_TRUE(check_convergence(f.engine));
    EXPECT_EQ(f.engine.iteration, 3);
    EXPECT_EQ(f.engine.first_trial, 20001);
    EXPECT_EQ(f.settings.trial_count, 30000);
    EXPECT_EQ(take_console_output(), ">> Iterazione     3   Error =  .00003290\r\n");
}

// Both comparisons are strict: an error of exactly the tolerance counts as settled.
TEST_F(Convergence, ErrorsEqualToTheToleranceFinish) {
    Fixture f;
    f.at_least = {convergence_tolerance, 0.0};
    f.sums = {0.0, convergence_tolerance, 0.0};
    check_convergence(f.engine);
    EXPECT_FALSE(check_convergence(f.engine));
    EXPECT_EQ(take_console_output(), "");
}

// Differences that are not numbers are passed over (the tables of a run with trial_count 0).
TEST_F(Convergence, NotANumberDifferencesCountAsSettled) {
    Fixture f;
    const double nan = std::nan("");
    f.at_least = {nan, nan};
    f.sums = {nan, nan, nan};
    check_convergence(f.engine);
    EXPECT_FALSE(check_convergence(f.engine));

    Fixture g;
    g.at_least = {nan, nan};
    g.sums = {nan, 0.5, nan};  // one real difference above the tolerance is enough
    check_convergence(g.engine);
    EXPECT_TRUE(check_convergence(g.engine));
    EXPECT_EQ(take_console_output(), ">> Iterazione     2   Error =  .00000000\r\n");
}

// The last batch that fits in 32 bits ends at 2147480000; after it the engine stops and says so.
TEST_F(Convergence, StopsWhenTheThrowCountWouldLeave32Bits) {
    Fixture f;
    f.engine.iteration = 214747;
    f.settings.trial_count = 2147470000;
    EXPECT_TRUE(check_convergence(f.engine));
    EXPECT_EQ(f.settings.trial_count, 2147480000);
    take_console_output();
    f.at_least[0] = 0.5;  // still moving
    EXPECT_FALSE(check_convergence(f.engine));
    EXPECT_EQ(f.settings.trial_count, 2147480000);
    std::string said = take_console_output();
    EXPECT_EQ(said.find(">> Iterazione"), std::string::npos);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.substr(said.size() - 2), "\r\n");
    EXPECT_EQ(said.find("\r\n"), said.size() - 2) << "one line";
}

}  // namespace
