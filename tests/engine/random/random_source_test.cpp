// The random source: the fixed sequence after a seed, the seeding rule, the pair path against
// two single steps, and the face map at the extremes of the reals and of the face count.
#include "random/random_source.h"
#include "random/random_source_seam.h"
#include "random_states.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <vector>

using namespace tumbril::engine;

namespace {

constexpr double smallest_real = 4.65661305739176e-10;  // z = 1
constexpr double largest_real = 0.9999999995343367;     // z = 2147483562

TEST(RandomSource, ScaleHasItsExactBitPattern) {
    EXPECT_EQ(std::bit_cast<uint64_t>(uniform_scale), 0x3E0000000A9FFFFEull);
    EXPECT_EQ(uniform_scale, smallest_real);
}

// The standard sequence: the first reals after a seed of (0, 0).
TEST(RandomSource, FirstRealsAfterSeedZero) {
    RandomSource r;
    seed(r, 0, 0);
    EXPECT_EQ(r.s1, 2147483562);
    EXPECT_EQ(r.s2, 2147483398);
    const double first = next_uniform(r);
    const double second = next_uniform(r);
    const double third = next_uniform(r);
    EXPECT_EQ(first, 3.920868194323862e-07);
    EXPECT_EQ(second, 0.025480442757642607);
    EXPECT_EQ(third, 0.3525161612610669);
    // They are z = 842, 54718832, 757022662 times the scale, each one rounding.
    EXPECT_EQ(first, 842.0 * uniform_scale);
    EXPECT_EQ(second, 54718832.0 * uniform_scale);
    EXPECT_EQ(third, 757022662.0 * uniform_scale);
}

// An unseeded source is already in the starting state.
TEST(RandomSource, UnseededSourceGivesTheStandardSequence) {
    RandomSource unseeded, seeded;
    seed(seeded, 0, 0);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(next_uniform(unseeded), next_uniform(seeded)) << i;
}

struct SeedCase {
    uint32_t first, second;
    int32_t s1, s2;
};

TEST(RandomSource, SeedBringsEachWordIntoItsRange) {
    const SeedCase cases[] = {
        {0, 0, 2147483562, 2147483398},
        {1, 1, 1, 1},
        {2147483562, 2147483398, 2147483562, 2147483398},
        {2147483563, 2147483399, 1, 1},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 171, 499},
        {0, 5, 2147483562, 5},
        {5, 0, 5, 2147483398},
        {4294967124u, 4294966796u, 2147483562, 2147483398},  // exactly two subtractions
    };
    for (const SeedCase& c : cases) {
        RandomSource r;
        seed(r, c.first, c.second);
        EXPECT_EQ(r.s1, c.s1) << c.first;
        EXPECT_EQ(r.s2, c.s2) << c.second;
    }
}

// z = 1 and z = 2147483562 are the ends of the range; 0 and 1 never come out.
TEST(RandomSource, SmallestAndLargestReals) {
    RandomSource low = state_before(2, 1);
    EXPECT_EQ(next_uniform(low), smallest_real);
    EXPECT_EQ(low.s1, 2);
    EXPECT_EQ(low.s2, 1);

    RandomSource high = state_before(5, 5);  // equal words: z wraps to the combination modulus
    EXPECT_EQ(next_uniform(high), largest_real);
    EXPECT_EQ(largest_real, 2147483562.0 * uniform_scale);

    RandomSource top = state_before(1, 2147483398);  // z = 1 - 2147483398 + 2147483562
    EXPECT_EQ(next_uniform(top), 165.0 * uniform_scale);
}

void expect_pair_matches_singles(RandomSource start, int steps) {
    RandomSource single = start, paired = start;
    for (int i = 0; i < steps; ++i) {
        const double a = next_uniform(single), b = next_uniform(single);
        const auto [c, d] = next_uniform_pair(paired);
        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(c)) << i;
        ASSERT_EQ(std::bit_cast<uint64_t>(b), std::bit_cast<uint64_t>(d)) << i;
        ASSERT_EQ(single.s1, paired.s1) << i;
        ASSERT_EQ(single.s2, paired.s2) << i;
    }
}

// The pair path must be two single steps, bit for bit, states included.
TEST(RandomSource, PairEqualsTwoSingleSteps) {
    RandomSource r;
    seed(r, 0, 0);
    const auto [a, b] = next_uniform_pair(r);
    EXPECT_EQ(a, 3.920868194323862e-07);
    EXPECT_EQ(b, 0.025480442757642607);
    EXPECT_EQ(next_uniform(r), 0.3525161612610669);

    expect_pair_matches_singles(RandomSource{}, 200000);
    const uint32_t seeds[] = {1, 2, 12345, 2147483562, 2147483563, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t s : seeds) {
        RandomSource seeded;
        seed(seeded, s, s ^ 0x5A5A5A5Au);
        expect_pair_matches_singles(seeded, 20000);
    }
    // States whose products sit at the edges of the modular reduction.
    const int32_t edges1[] = {1, 2, 53667, 53668, 53669, 2147483561, 2147483562};
    const int32_t edges2[] = {1, 2, 52773, 52774, 52775, 2147483397, 2147483398};
    for (int32_t e1 : edges1) {
        for (int32_t e2 : edges2) {
            expect_pair_matches_singles(RandomSource{e1, e2}, 3);
            expect_pair_matches_singles(state_before(e1, e2), 3);
        }
    }
}

// With 6 faces the first six reals give 1, 1, 3, 5, 6, 6.
TEST(RandomSource, FirstFacesAfterSeedZero) {
    RandomSource r;
    seed(r, 0, 0);
    std::vector<int32_t> faces;
    for (int i = 0; i < 6; ++i) faces.push_back(face_from_uniform(next_uniform(r), 6.0));
    EXPECT_EQ(faces, (std::vector<int32_t>{1, 1, 3, 5, 6, 6}));
}

TEST(RandomSource, ThreeDiceThrowsUseSuccessiveReals) {
    RandomSource r;
    seed(r, 0, 0);
    std::vector<int32_t> faces(3);
    random_throw(r, faces, 6.0);
    EXPECT_EQ(faces, (std::vector<int32_t>{1, 1, 3}));
    random_throw(r, faces, 6.0);
    EXPECT_EQ(faces, (std::vector<int32_t>{5, 6, 6}));
}

// Every throw, odd or even in size, gives the faces of single draws and consumes N reals.
TEST(RandomSource, ThrowMatchesSingleDrawsForAnyNumberOfDice) {
    for (int32_t n = 0; n <= 9; ++n) {
        for (double faces : {1.0, 6.0, 1000.0, 2147483647.0}) {
            RandomSource thrown, single;
            seed(thrown, 77, 99);
            seed(single, 77, 99);
            std::vector<int32_t> dice_faces(static_cast<size_t>(n) + 1, -1);
            const std::span<int32_t> dice(dice_faces.data(), static_cast<size_t>(n));
            for (int t = 0; t < 50; ++t) {
                random_throw(thrown, dice, faces);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(dice_faces[static_cast<size_t>(i)],
                              face_from_uniform(next_uniform(single), faces))
                        << n << " dice, " << faces << " faces, throw " << t;
                ASSERT_EQ(dice_faces[static_cast<size_t>(n)], -1) << "wrote past the last die";
                ASSERT_EQ(thrown.s1, single.s1);
                ASSERT_EQ(thrown.s2, single.s2);
            }
        }
    }
}

TEST(FaceMap, OneFaceAlwaysGivesOne) {
    for (double u : {smallest_real, 0.5, largest_real}) EXPECT_EQ(face_from_uniform(u, 1.0), 1);
}

// The product and the sum are rounded one at a time; these are the points where it shows.
TEST(FaceMap, EdgesOfLargeFaceCounts) {
    EXPECT_EQ(face_from_uniform(largest_real, 2147474688.0), 2147474688);
    EXPECT_EQ(face_from_uniform(largest_real, 2147474689.0), 2147474688);  // F no longer reached
    EXPECT_EQ(face_from_uniform(smallest_real, 2147483563.0), 1);
    EXPECT_EQ(face_from_uniform(smallest_real, 2147483564.0), 2);  // 1 no longer reached
}

// No face outside 1 .. F for the extreme reals, over small counts and the top of the range.
TEST(FaceMap, NeverOutsideOneToF) {
    auto check = [](int64_t f) {
        const double faces = static_cast<double>(f);
        const int32_t low = face_from_uniform(smallest_real, faces);
        const int32_t high = face_from_uniform(largest_real, faces);
        ASSERT_GE(low, 1) << f;
        ASSERT_LE(high, f) << f;
        ASSERT_LE(low, high) << f;
    };
    for (int64_t f = 1; f <= 200000; ++f) check(f);
    for (int64_t f = 2147483647 - 200000; f <= 2147483647; ++f) check(f);
    for (int64_t f = 1; f <= 2147483647; f = f * 3 + 1) check(f);
}

// The fold that stands in for a division, at the edges of its range.
TEST(RandomSource, ReduceIsTheRemainder) {
    for (const GeneratorComponent& c : {first_component, second_component}) {
        const auto m = static_cast<uint64_t>(c.modulus);
        for (uint64_t x :
             {uint64_t{0}, uint64_t{1}, m - 1, m, m + 1, 2 * m - 1, 2 * m, uint64_t{1} << 31,
              (m - 1) * (m - 1), (m - 1) * 40692, (uint64_t{1} << 62) - 1})
            EXPECT_EQ(reduce(x, c), x % m) << x << " mod " << m;
    }
}

// Where u * F is the double just below 2^k, adding 1.0 ties between two doubles and rounds
// up to 2^k + 1: the face is then floor(u * F) + 2. These (F, z) are found by a search over
// every F; the same check says no for them and yes for face counts the program is often
// given.
TEST(FaceMap, FloorPlusOneHoldsExceptJustBelowAPowerOfTwo) {
    struct Case {
        int32_t faces, z;
    };
    for (Case c : {Case{26376439, 1365946161}, {169148435, 1704008463}, {831964493, 43305689}}) {
        const double faces = c.faces;
        const double u = static_cast<double>(c.z) * uniform_scale;
        const double t = u * faces;
        EXPECT_EQ(t, std::nextafter(std::exp2(std::ceil(std::log2(t))), 0.0)) << c.faces;
        EXPECT_EQ(face_from_uniform(u, faces), static_cast<int32_t>(t) + 2) << c.faces;
        EXPECT_FALSE(face_is_floor_plus_one(faces)) << c.faces;
    }
    for (double faces : {1.0, 2.0, 6.0, 13.0, 1000.0, 100000.0, 1048576.0, 2147483647.0})
        EXPECT_TRUE(face_is_floor_plus_one(faces)) << faces;
}

}  // namespace
