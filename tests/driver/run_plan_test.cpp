// The plan of a run from the answers as typed: the settings it makes, and the answers it sends
// back to the dialogue or on to failure 179.
#include "driver/run_plan.h"
#include "driver/seed_from_reply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tumbril::driver;
using tumbril::engine::Mode;

namespace {

constexpr Mode stat = Mode::statistical, sist = Mode::systematic;

// F^N in wrapping 32-bit arithmetic, one product at a time (a power that reaches 0, or a
// power of 1, stays where it is).
int32_t wrapped_power(int32_t faces, int32_t dice) {
    // Unsigned, so that a product past 32 bits wraps modulo 2^32 instead of being signed overflow.
    // For 10 dice of 1000 faces, 10^30 = 2^30 * 5^30 leaves 1073741824.
    uint32_t power = 1;
    // Both early exits keep the huge dice counts of the table cheap: with 2^30 dice of 2 faces the
    // power is 0 after 32 products, and with 1 face no product is made at all.
    for (int32_t i = 0; i < dice && power != 0 && faces != 1; ++i)
        power *= static_cast<uint32_t>(faces);
    // A power with the top bit set comes back negative: 31 dice of 2 faces give -2147483648, which
    // the statistical case expects in its settings.
    return static_cast<int32_t>(power);
}

struct PlanCase {
    const char* what;
    Answers answers;
    Verdict verdict;
    // In rows with another verdict the 0 is only a filler, as the test never compares it.
    int32_t trial_count;  // for run and beyond_reach
    bool automatic;
};

// Answers are listed as mode, throws, dice, faces, random reply. Many rows sit on either side of a
// limit: 65536 x 32768 is 2^31, one past the largest int32_t, and 3^19 still fits where 7^12 =
// 13841287201 does not. In the last row dice x faces and F^N both pass 32 bits as well, so it pins
// the order of the checks; its trial count is 0 because 2^(2^30) wraps to 0.
const PlanCase cases[] = {
    {"systematic: every combination", {sist, 0, 2, 6, ""}, Verdict::run, 36, false},
    {"systematic: no dice, one combination", {sist, 0, 0, 6, ""}, Verdict::run, 1, false},
    {"systematic: 2^30 combinations", {sist, 0, 30, 2, ""}, Verdict::run, 1 << 30, false},
    {"systematic: 2^31 - 1 faces are beyond reach",
     {sist, 0, 1, 2147483647, ""},
     Verdict::beyond_reach,
     2147483647,
     false},
    {"systematic: 3^19 combinations", {sist, 0, 19, 3, ""}, Verdict::run, 1162261467, false},
    {"fixed throws", {stat, 1000, 3, 6, "7"}, Verdict::run, 1000, false},
    {"negative throws stand", {stat, -5, 3, 6, ""}, Verdict::run, -5, false},
    {"automatic", {stat, 0, 3, 6, "x"}, Verdict::run, 10000, true},
    {"statistical: F^N wraps", {stat, 100, 10, 1000, ""}, Verdict::run, 100, false},
    {"negative dice", {stat, 10, -1, 6, ""}, Verdict::outside_domain, 0, false},
    {"no faces", {sist, 0, 2, 0, ""}, Verdict::outside_domain, 0, false},
    {"dice x faces beyond 32 bits",
     {stat, 10, 65536, 32768, ""},
     Verdict::outside_domain,
     0,
     false},
    {"systematic: 2^31 combinations",
     {sist, 0, 31, 2, ""},
     Verdict::too_many_combinations,
     0,
     false},
    {"systematic: 7^12", {sist, 0, 12, 7, ""}, Verdict::too_many_combinations, 0, false},
    {"statistical: F^N beyond 32 bits is no refusal",
     {stat, 10, 31, 2, ""},
     Verdict::run,
     10,
     false},
    {"a throw of 2^30 dice", {stat, 10, 1073741824, 1, ""}, Verdict::beyond_reach, 10, false},
    {"2^30 - 1 dice fit", {stat, 10, 1073741823, 1, ""}, Verdict::run, 10, false},
    {"tables of 2^29 faces", {stat, 0, 0, 536870912, ""}, Verdict::beyond_reach, 10000, true},
    {"2^29 - 1 faces fit", {stat, 10, 1, 536870911, ""}, Verdict::run, 10, false},
    {"beyond reach comes before the refusals",
     {sist, 0, 1073741824, 2, ""},
     Verdict::beyond_reach,
     0,
     false},
};

TEST(RunPlan, TableOfAnswers) {
    for (const PlanCase& c : cases) {
        const Plan plan = plan_run(c.answers);
        EXPECT_EQ(plan.verdict, c.verdict) << c.what;
        // The two refusals promise nothing about the settings, so only their verdict is checked.
        if (c.verdict != Verdict::run && c.verdict != Verdict::beyond_reach) continue;
        const auto& s = plan.settings;
        const Answers& a = c.answers;
        EXPECT_EQ(s.mode, a.mode) << c.what;
        EXPECT_EQ(s.dice_count, a.dice) << c.what;
        EXPECT_EQ(s.face_count, a.faces) << c.what;
        EXPECT_EQ(s.combinations, wrapped_power(a.faces, a.dice)) << c.what;
        EXPECT_EQ(s.trial_count, c.trial_count) << c.what;
        EXPECT_EQ(s.auto_trials, c.automatic) << c.what;
        // A systematic plan must hold the value-initialized pair, whatever was typed.
        const auto seed =
            a.mode == stat ? seed_from_reply(a.random_reply) : tumbril::engine::SeedPair{};
        EXPECT_EQ(s.seed.first, seed.first) << c.what;
        EXPECT_EQ(s.seed.second, seed.second) << c.what;
    }
}

// Systematic mode keeps its first window at F^N, the number the enumeration runs to; a seed
// reply means nothing there.
TEST(RunPlan, SystematicModeHasNoSeed) {
    const Plan plan = plan_run({sist, 0, 3, 4, "12345"});
    ASSERT_EQ(plan.verdict, Verdict::run);
    // 4^3, although the answer for the throws is 0.
    EXPECT_EQ(plan.settings.trial_count, 64);
    EXPECT_EQ(plan.settings.seed.first, 0u);
    EXPECT_EQ(plan.settings.seed.second, 0u);
    // Shows that this reply does give a nonzero seed, so the zeros above come from the mode and
    // not from the reply.
    EXPECT_NE(seed_from_reply("12345").first, 0u);
}

}  // namespace
