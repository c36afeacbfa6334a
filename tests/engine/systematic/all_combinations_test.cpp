// Systematic mode in blocks against the literal odometer: the echo bytes are those of
// render_lines(echo_layout) for every combination in order, and the counts those of
// tally_throw.
#include "systematic/all_combinations.h"
#include "engine/powers.h"
#include "engine_fixture.h"
#include "statistical/random_trials.h"
#include "statistical/throw_extremes.h"
#include "systematic/all_combinations_seam.h"
#include "systematic/combinations.h"
#include "tables/highest_die_counts.h"
#include "text/render_line.h"

#include <gtest/gtest.h>

#include <string>

using namespace tumbril::core;
using namespace tumbril::text;
using namespace tumbril::engine;

namespace {

// What all_combinations writes, as run_trials calls it.
std::string echo_of_fast_path(EngineFixture& e) {
    Tallies& t = e.tallies();
    all_combinations(t.highest_die_counts, t.sum_counts.span(), e.dice(), e.settings.face_count,
                     e.console.out);
    return e.console.take();
}

// The literal loop's bytes and counts, with the echo rendered through the layout walk.
std::string echo_of_literal_loop(EngineFixture& e) {
    std::string bytes;
    std::vector<FieldValue> values;
    const int32_t count = integer_power(e.settings.face_count, e.settings.dice_count);
    for (int32_t trial = 1; trial <= count; ++trial) {
        next_combination(e.dice(), e.settings.face_count, trial);
        values.clear();
        for (int32_t face : e.dice()) values.push_back(integer_value(face));
        render_lines(bytes, echo_layout, values, false);
        tally_throw(e.tallies(), e.dice());
    }
    return bytes;
}

struct Shape {
    int32_t dice, faces;
    const char* why;
    int32_t least_outer_dice = 0;  // dice outside the block the shape is meant to have
};

}  // namespace

TEST(AllCombinations, EchoAndCountsMatchLiteralLoop) {
    const Shape shapes[] = {
        {0, 5, "no dice: one empty line"},
        {1, 1, "one face, one die"},
        {1001, 1, "1001 dice: a second line with one field"},
        {2500, 1, "three lines, the last one partial"},
        {1000, 1, "exactly one full line"},
        {2, 3, "the worked example"},
        {1, 6, "one die"},
        {3, 7, "odd face count"},
        {2, 2, "two faces"},
        {16, 2, "many outer dice, long carries"},
        {5, 6, "inner and outer dice"},
        {7, 3, "several outer dice"},
        {3, 40, "a block of one round of die 1 with outer dice"},
        {2, 1100, "faces from 1000 on echo as ***"},
        {1, 1500, "one die with *** faces"},
        {1, 20000, "one round of die 1 does not fit a block: slices"},
        {1, 25000, "several slices of die 1, the last one partial"},
        // After a wrap such as (F, 1) -> (1, 2) the outer dice's highest die drops.
        {10, 3, "several outer dice with three faces", 2},
        {5, 10, "two outer dice", 2},
        {7, 5, "three outer dice", 2},
        {4, 17, "two outer dice, many faces", 2},
    };
    for (const Shape& shape : shapes) {
        const int32_t outer = shape.dice - echo_block_inner_dice(shape.dice, shape.faces);
        ASSERT_GE(outer, shape.least_outer_dice) << shape.why;
        EngineFixture fast(Mode::systematic, shape.dice, shape.faces);
        EngineFixture plain(Mode::systematic, shape.dice, shape.faces);
        const std::string got = echo_of_fast_path(fast);
        const std::string expected = echo_of_literal_loop(plain);
        ASSERT_EQ(got.size(), expected.size()) << shape.why;
        EXPECT_TRUE(got == expected) << shape.why;
        EXPECT_EQ(fast.at_least_counts(), plain.at_least_counts()) << shape.why;
        EXPECT_EQ(fast.sum_counts(), plain.sum_counts()) << shape.why;
        EXPECT_EQ(fast.faces(), plain.faces()) << shape.why << ": the last combination";
    }
}

// One die of more faces than a pass over a table takes between looks at the interrupt: the
// counts go in two slices (the literal loop is quadratic in the faces there, so the counts are
// held to their closed form: F - k + 1 throws reach k, and every sum comes once), and the echo
// is one line a face.
TEST(AllCombinations, OneDieOfMoreFacesThanASliceCountsEachFaceOnce) {
    constexpr int32_t faces = 1048600;
    EngineFixture e(Mode::systematic, 1, faces);
    const std::string echo = echo_of_fast_path(e);
    const std::vector<int32_t> at_least = e.at_least_counts(), sums = e.sum_counts();
    ASSERT_EQ(at_least.size(), static_cast<size_t>(faces));
    ASSERT_EQ(sums.size(), static_cast<size_t>(faces));
    int32_t wrong_at_least = 0, wrong_sums = 0;
    for (int32_t k = 1; k <= faces; ++k) {
        wrong_at_least += at_least[static_cast<size_t>(k - 1)] != faces - k + 1;
        wrong_sums += sums[static_cast<size_t>(k - 1)] != 1;
    }
    EXPECT_EQ(wrong_at_least, 0);
    EXPECT_EQ(wrong_sums, 0);
    EXPECT_EQ(echo.size(), static_cast<size_t>(faces) * 6);
    EXPECT_EQ(echo.substr(0, 12), "   1\r\n   2\r\n");
    EXPECT_EQ(echo.substr(echo.size() - 12), " ***\r\n ***\r\n");
    EXPECT_EQ(e.faces(), std::vector<int32_t>{faces});
}
