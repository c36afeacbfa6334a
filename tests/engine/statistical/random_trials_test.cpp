// The statistical fast path (lanes, counts by highest die) against the literal loop: the same
// counts and the same random state after every batch, also across the batches of
// automatic mode.
#include "statistical/random_trials.h"
#include "engine_fixture.h"
#include "random_states.h"
#include "statistical/throw_extremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

void expect_same_state(const EngineFixture& fast, const EngineFixture& plain, const char* what) {
    EXPECT_EQ(fast.at_least_counts(), plain.at_least_counts()) << what;
    EXPECT_EQ(fast.sum_counts(), plain.sum_counts()) << what;
    EXPECT_EQ(fast.random.s1, plain.random.s1) << what;
    EXPECT_EQ(fast.random.s2, plain.random.s2) << what;
}

}  // namespace

// Random (seed, N, F, throws): odd N, throws below and not a multiple of the lanes, one face,
// tables small enough for the lanes' own copies and too large for them.
TEST(RandomTrialsBulk, MatchesLiteralLoopOnRandomCases) {
    std::mt19937_64 random(17);
    const int32_t dice_choices[] = {1, 2, 3, 5, 7, 10, 33};
    const int32_t face_choices[] = {1, 2, 6, 13, 600, 1000, 100000};
    for (const LanePath* lane_path : available_paths()) {
        for (int c = 0; c < 60; ++c) {
            RandomSource source;
            seed(source, static_cast<uint32_t>(random()), static_cast<uint32_t>(random()));
            const int32_t n = dice_choices[random() % 7];
            const int32_t f = face_choices[random() % 7];
            // The literal at-least tally costs F per throw: fewer throws for many faces.
            const int32_t most = f > 1000 ? 300 : 20000;
            const auto throws = static_cast<int32_t>(
                c < 20 ? static_cast<uint64_t>(c) : random() % static_cast<uint64_t>(most));
            EngineFixture fast(Mode::statistical, n, f, source);
            EngineFixture plain(Mode::statistical, n, f, source);
            fast.random_batch(throws, *lane_path);
            plain.plain_batch({1, throws});
            expect_same_state(fast, plain, "random case");
            if (HasFailure())
                FAIL() << lane_path->name << ": N " << n << " F " << f << " throws " << throws;
        }
    }
}

// Every pairing of those dice and face counts, once each: the lanes take a different kernel
// for one die, for two and for more, and each may count into one table or two, own copies or
// shared, so no pairing is left to chance. Two dice of 17 to 128 faces count both tables in
// the lanes' own copies, of two lane strides.
TEST(RandomTrialsBulk, MatchesLiteralLoopOnEveryShape) {
    std::mt19937_64 random(23);
    for (const LanePath* lane_path : available_paths()) {
        for (int32_t n : {1, 2, 3, 10}) {
            for (int32_t f : {1, 2, 6, 13, 17, 20, 128, 200, 600, 1000, 100000}) {
                RandomSource source;
                seed(source, static_cast<uint32_t>(random()), static_cast<uint32_t>(random()));
                const auto throws = static_cast<int32_t>(16 * 37 + random() % 16);
                EngineFixture fast(Mode::statistical, n, f, source);
                EngineFixture plain(Mode::statistical, n, f, source);
                fast.random_batch(throws, *lane_path);
                plain.plain_batch({1, throws});
                expect_same_state(fast, plain, "every shape");
                if (HasFailure())
                    FAIL() << lane_path->name << ": N " << n << " F " << f << " throws " << throws;
            }
        }
    }
}

// Batches of automatic mode: the counts go on growing across batches, so the table
// must come back to its at-least form after each run and go by highest die again before the
// next.
TEST(RandomTrialsBulk, MatchesLiteralLoopAcrossBatches) {
    for (int32_t f : {6, 1000}) {
        RandomSource source;
        seed(source, 2024, 611);
        EngineFixture fast(Mode::statistical, 3, f, source);
        EngineFixture plain(Mode::statistical, 3, f, source);
        int32_t first = 1;
        for (int32_t last : {10000, 10000, 20000, 30000, 30005, 40000}) {
            fast.batch({first, last});
            plain.plain_batch({first, last});
            double fast_smallest = compute_probabilities(fast.tallies(), last);
            double plain_smallest = compute_probabilities(plain.tallies(), last);
            expect_same_state(fast, plain, "batch");
            EXPECT_EQ(fast.at_least_probabilities(), plain.at_least_probabilities());
            EXPECT_EQ(fast.sum_probabilities(), plain.sum_probabilities());
            EXPECT_EQ(fast_smallest, plain_smallest);
            first = last + 1;
        }
    }
}

// A throw whose first face is floor(u * F) + 2 (u * F = 2^24 - 2^-29, face 2^24 + 1): the
// lanes that count floor(u * F) + 1 must not take it. One throw per lane of the widest path;
// the tables of 26376439 faces are only looked at where the throws fall.
TEST(RandomTrialsBulk, FaceJustBelowAPowerOfTwo) {
    constexpr int32_t faces = 26376439, z = 1365946161, throws = most_lanes;
    const RandomSource before = state_before(z + 1000, 1000);
    for (const LanePath* lane_path : available_paths()) {
        EngineFixture fast(Mode::statistical, 2, faces, before);
        fast.random_batch(throws, *lane_path);
        HighestDieCounts& by_highest = fast.tallies().highest_die_counts;
        RandomSource single = before;
        std::vector<int32_t> highest(throws), sum(throws);
        for (size_t i = 0; i < highest.size(); ++i) {
            const int32_t a = face_from_uniform(next_uniform(single), faces);
            const int32_t b = face_from_uniform(next_uniform(single), faces);
            highest[i] = std::max(a, b) - 1, sum[i] = a + b - 2;
            if (i == 0) {
                ASSERT_EQ(a, (1 << 24) + 1);
            }
        }
        for (size_t i = 0; i < highest.size(); ++i) {
            EXPECT_EQ(by_highest.span()[static_cast<size_t>(highest[i])],
                      std::ranges::count(highest, highest[i]));
            EXPECT_EQ(fast.tallies().sum_counts[static_cast<size_t>(sum[i])],
                      std::ranges::count(sum, sum[i]));
        }
        EXPECT_EQ(fast.random.s1, single.s1);
        EXPECT_EQ(fast.random.s2, single.s2);
    }
}

// No dice: no real is drawn, every throw has the sum 0.
TEST(RandomTrialsBulk, NoDiceDrawsNothing) {
    EngineFixture fast(Mode::statistical, 0, 6), plain(Mode::statistical, 0, 6);
    fast.batch({1, 777});
    plain.plain_batch({1, 777});
    expect_same_state(fast, plain, "no dice");
    EXPECT_EQ(fast.sum_counts()[0], 777);
}

// So many dice that a lane holds one throw per chunk and looks at the interrupt flag within
// a throw.
TEST(RandomTrialsBulk, ManyDicePerThrow) {
    RandomSource source;
    seed(source, 5, 6);
    EngineFixture fast(Mode::statistical, 70001, 2, source);
    EngineFixture plain(Mode::statistical, 70001, 2, source);
    fast.batch({1, 37});
    plain.plain_batch({1, 37});
    expect_same_state(fast, plain, "many dice");
}
