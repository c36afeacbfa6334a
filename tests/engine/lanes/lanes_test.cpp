// The lanes of the random source against the single step: same faces, same final state, on
// every implementation this processor runs.
#include "lanes/lanes.h"
#include "engine_fixture.h"
#include "lanes/faces_seam.h"
#include "random/jump_ahead.h"
#include "random_states.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Values the compiler cannot see through, so that no face map is worked out at compile time.
[[gnu::noinline]] double opaque(double x) {
    volatile double kept = x;
    return kept;
}

// A state whose next step gives the combination z (with s2 = 12345 after the step).
RandomSource state_giving(int32_t z) {
    constexpr int32_t s2_after = 12345;
    return state_before(static_cast<int32_t>((int64_t{z} + s2_after) % combination_modulus),
                        s2_after);
}

double unfused_face(int32_t z, double faces) {
    double t = static_cast<double>(z) * uniform_scale * faces;
    t = t + 1.0;
    return std::floor(t);
}

double fused_face(int32_t z, double faces) {
    return std::floor(std::fma(static_cast<double>(z) * uniform_scale, faces, 1.0));
}

// Pairs (z, F) whose face differs by one when u * F + 1 is fused into one rounding. They are
// rare enough that random cases would not catch a fused build; the last two were found by the
// search at the end of this file.
struct FusedPair {
    int32_t z;
    int32_t face_count;
    int32_t face;  // unfused, the right one
};
constexpr FusedPair fused_pairs[] = {
    {1737265491, 663641490, 536870913},
    {666103111, 865422665, 268435457},
    {410186633, 1405362055, 268435457},
};

}  // namespace

// The pins themselves must be real splits, or they would prove nothing.
TEST(FusedFaceMap, PinnedPairsDifferWhenFused) {
    for (const FusedPair& pair : fused_pairs) {
        EXPECT_EQ(unfused_face(pair.z, pair.face_count), pair.face) << pair.z;
        EXPECT_NE(fused_face(pair.z, pair.face_count), pair.face) << pair.z;
    }
}

// The single step's face map keeps the multiply and the add apart.
TEST(FusedFaceMap, SingleStepGivesUnfusedFace) {
    for (const FusedPair& pair : fused_pairs) {
        double u = opaque(static_cast<double>(pair.z)) * uniform_scale;
        EXPECT_EQ(face_from_uniform(u, opaque(pair.face_count)), pair.face) << pair.z;
    }
}

// Every lane of every path maps the real of the pair to the unfused face.
TEST(FusedFaceMap, LanesGiveUnfusedFace) {
    for (const LanePath* lane_path : available_paths()) {
        for (const FusedPair& pair : fused_pairs) {
            RandomSource before = state_giving(pair.z);
            LaneStates lanes = lane_starts(before, 0, lane_path->lane_count);
            int32_t out[most_lanes];
            lane_faces(*lane_path, lanes, 1, opaque(pair.face_count), out);
            for (int lane = 0; lane < lanes.count; ++lane)
                EXPECT_EQ(out[lane], pair.face) << lane_path->name << " z " << pair.z;
        }
    }
}

// The vector step takes floor(s * (a / m)) as the quotient of a * s by m. It is closest to
// failing where a * s mod m is 1 or m - 1 (the exact quotient then lies 1 / m from an
// integer), where the quotient is 0 (small s), and where both new states are equal (z = 0,
// the combination's correction). Each case steps on from there for a few reals.
TEST(BulkFaces, MatchSingleStepsAtExtremeStates) {
    constexpr int32_t m1 = 2147483563, m2 = 2147483399;
    const int32_t after1[] = {1, 2, m1 - 1, m1 - 2, 12345, 53667, 53668};
    const int32_t after2[] = {1, 2, m2 - 1, m2 - 2, 12345, 52773, 52774};
    for (const LanePath* lane_path : available_paths()) {
        for (int32_t s1 : after1) {
            for (int32_t s2 : after2) {
                // The states one step before s1 and s2, so that the first real comes from them.
                const RandomSource before = state_before(s1, s2);
                for (RandomSource start : {before, RandomSource{s1, s2}}) {
                    constexpr int steps = 5;
                    LaneStates lanes = lane_starts(start, 0, lane_path->lane_count);
                    int32_t out[most_lanes * steps];
                    lane_faces(*lane_path, lanes, steps, opaque(1000003), out);
                    RandomSource single = start;
                    for (int j = 0; j < steps; ++j) {
                        const int32_t expected = face_from_uniform(next_uniform(single), 1000003);
                        for (int lane = 0; lane < lanes.count; ++lane)
                            ASSERT_EQ(out[lane * steps + j], expected)
                                << lane_path->name << " s1 " << start.s1 << " s2 " << start.s2;
                    }
                    EXPECT_EQ(lane_state(lanes, 0).s1, single.s1);
                    EXPECT_EQ(lane_state(lanes, 0).s2, single.s2);
                }
            }
        }
    }
}

// Every name of a path gives that path where the processor runs it, and anything else the
// best path there, the first of the table the processor runs: the widest.
TEST(LanePaths, ChosenByName) {
    const LanePaths table = lane_paths();
    const LanePath& best = best_lane_path(table);
    EXPECT_TRUE(lane_path_available(best));
    bool before_best = true;
    for (const LanePath* lane_path : table) {
        if (lane_path == &best) before_best = false;
        if (before_best) {
            EXPECT_FALSE(lane_path_available(*lane_path)) << lane_path->name;
        }
        const LanePath& expected = lane_path_available(*lane_path) ? *lane_path : best;
        EXPECT_EQ(&lane_path_named(table, lane_path->name), &expected) << lane_path->name;
        EXPECT_STREQ(lane_path_name(*lane_path), lane_path->name);
    }
    EXPECT_EQ(&lane_path_named(table, "portable"), &portable::lane_path);  // every processor has it
    EXPECT_EQ(table.back(), &portable::lane_path);
    for (const char* other :
         {"", "AVX2", "avx", "avx5120", " avx2", "avx512 ", "sse", "avx512_emulated"})
        EXPECT_EQ(&lane_path_named(table, other), &best) << "[" << other << "]";
    EXPECT_EQ(&lane_path_named(table, nullptr), &best);
#if defined(__x86_64__)
    // The names of the x86-64 paths, as the tests, benchmarks and manual page give them.
    std::vector<std::string> names;
    for (const LanePath* lane_path : table) names.push_back(lane_path->name);
    EXPECT_EQ(names, (std::vector<std::string>{"avx512", "avx2", "portable"}));
    // The emulation is never the program's, and runs on every x86-64 processor.
    EXPECT_TRUE(lane_path_available(avx512_emulated::lane_path));
    EXPECT_STREQ(avx512_emulated::lane_path.name, "avx512_emulated");
    EXPECT_EQ(avx512_emulated::lane_path.lane_count, avx512::lane_path.lane_count);
    EXPECT_EQ(avx512_emulated::lane_path.reals_between_looks,
              avx512::lane_path.reals_between_looks);
#endif
}

// Which paths a processor runs, from the words it tells them in: each path needs its own
// extensions, and a system that saves the registers they use. A processor with AVX but not
// AVX2 would die of an illegal instruction in the AVX2 lanes.
TEST(LanePaths, AvailableWhereTheProcessorAndTheSystemHaveWhatTheyNeed) {
    constexpr uint32_t osxsave_avx = (1u << 27) | (1u << 28);
    constexpr uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17, avx512vl = 1u << 31;
    constexpr uint32_t avx512 = avx512f | avx512dq | avx512vl;
    struct Case {
        const char* processor;
        ProcessorWords words;
        bool avx2, avx512;
    };
    const Case cases[] = {
        {"none of them (another architecture)", {0, 0, 0}, false, false},
        {"AVX without AVX2", {osxsave_avx, 0, 0x7}, false, false},
        {"AVX2 bit without AVX", {1u << 27, avx2, 0x7}, false, false},
        {"AVX2", {osxsave_avx, avx2, 0x7}, true, false},
        {"AVX2, system not saving 256-bit registers", {osxsave_avx, avx2, 0x3}, false, false},
        {"AVX2, system without OSXSAVE", {1u << 28, avx2, 0x7}, false, false},
        {"AVX-512F without DQ and VL", {osxsave_avx, avx2 | avx512f, 0xE7}, true, false},
        {"AVX-512F and DQ without VL", {osxsave_avx, avx2 | avx512f | avx512dq, 0xE7}, true, false},
        {"AVX-512F, DQ, VL", {osxsave_avx, avx2 | avx512, 0xE7}, true, true},
        {"AVX-512, system not saving 512-bit registers",
         {osxsave_avx, avx2 | avx512, 0x7},
         true,
         false},
        {"AVX-512, system saving 512-bit registers only in part",
         {osxsave_avx, avx2 | avx512, 0x67},
         true,
         false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(lane_path_runs_on(portable::lane_path, c.words)) << c.processor;
#if defined(__x86_64__)
        EXPECT_EQ(lane_path_runs_on(avx2::lane_path, c.words), c.avx2) << c.processor;
        EXPECT_EQ(lane_path_runs_on(avx512::lane_path, c.words), c.avx512) << c.processor;
        // The emulation needs nothing beyond x86-64 itself.
        EXPECT_TRUE(lane_path_runs_on(avx512_emulated::lane_path, c.words)) << c.processor;
#endif
    }
    // This processor's words as the compiler's own look at them reads them.
    const ProcessorWords here = this_processor_words();
#if defined(__x86_64__)
    EXPECT_EQ(lane_path_runs_on(avx2::lane_path, here), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(lane_path_runs_on(avx512::lane_path, here), __builtin_cpu_supports("avx512f") &&
                                                              __builtin_cpu_supports("avx512dq") &&
                                                              __builtin_cpu_supports("avx512vl"));
#else
    // Elsewhere there are no words, and the table holds the portable path alone.
    EXPECT_EQ(here.leaf1_ecx | here.leaf7_ebx | here.xcr0, 0u);
    EXPECT_EQ(lane_paths().size(), 1u);
#endif
}

// Jumping ahead n steps lands where n single steps do, for short and very long jumps.
TEST(JumpAhead, LandsWhereSingleStepsDo) {
    std::mt19937_64 random(7);
    for (int c = 0; c < 50; ++c) {
        RandomSource source;
        seed(source, static_cast<uint32_t>(random()), static_cast<uint32_t>(random()));
        const uint64_t steps = random() % 5000;
        RandomSource stepped = source;
        for (uint64_t i = 0; i < steps; ++i) next_uniform(stepped);
        RandomSource jumped = jump_ahead(source, steps);
        EXPECT_EQ(jumped.s1, stepped.s1) << steps;
        EXPECT_EQ(jumped.s2, stepped.s2) << steps;
        // A jump of a + b is a jump of a followed by one of b, far past either period.
        const uint64_t a = random() >> 4, b = random() >> 4;
        RandomSource twice = jump_ahead(jump_ahead(source, a), b);
        RandomSource once = jump_ahead(source, a + b);
        EXPECT_EQ(once.s1, twice.s1);
        EXPECT_EQ(once.s2, twice.s2);
        // And it is the state times the multiplier to that power, by division.
        auto by_division = [a, b](int32_t state, const GeneratorComponent& k) {
            const auto m = static_cast<uint64_t>(k.modulus);
            const uint64_t factor = power_mod(static_cast<uint64_t>(k.multiplier), a + b, m);
            return static_cast<int32_t>(static_cast<uint64_t>(state) * factor % m);
        };
        EXPECT_EQ(once.s1, by_division(source.s1, first_component));
        EXPECT_EQ(once.s2, by_division(source.s2, second_component));
    }
}

// The face stream through the lanes equals the single step's, face for face, and leaves the
// same state, for counts that do and do not divide among the lanes and for the extreme face
// counts.
TEST(BulkFaces, MatchSingleStepsOnRandomCases) {
    std::mt19937_64 random(11);
    const int32_t face_counts[] = {1, 2, 6, 7, 1000, 1000003, 2147483646, 2147483647};
    for (const LanePath* lane_path : available_paths()) {
        for (int c = 0; c < 300; ++c) {
            RandomSource source;
            seed(source, static_cast<uint32_t>(random()), static_cast<uint32_t>(random()));
            const size_t count = c < 40 ? static_cast<size_t>(c) : random() % 5000;
            const int32_t f =
                c % 3 == 0 ? static_cast<int32_t>(random() % 2147483647 + 1) : face_counts[c % 8];
            const double faces = f;
            std::vector<int32_t> bulk(count), single(count);
            RandomSource single_source = source;
            for (size_t i = 0; i < count; ++i)
                single[i] = face_from_uniform(next_uniform(single_source), faces);
            bulk_faces(*lane_path, source, bulk.data(), count, faces);
            ASSERT_EQ(bulk, single) << lane_path->name << " count " << count << " F " << f;
            EXPECT_EQ(source.s1, single_source.s1);
            EXPECT_EQ(source.s2, single_source.s2);
        }
    }
}

// The paths agree with each other on a long run as well (millions of reals).
TEST(BulkFaces, PathsAgreeOnALongRun) {
    const size_t count = 3000017;
    std::vector<int32_t> expected(count), got(count);
    RandomSource reference;
    seed(reference, 99, 1234567);
    RandomSource start = reference;
    bulk_faces(portable::lane_path, reference, expected.data(), count, 6.0);
    for (const LanePath* lane_path : available_paths()) {
        RandomSource source = start;
        bulk_faces(*lane_path, source, got.data(), count, 6.0);
        EXPECT_EQ(got, expected) << lane_path->name;
        EXPECT_EQ(source.s1, reference.s1);
        EXPECT_EQ(source.s2, reference.s2);
    }
    // Spot checks against the single step at the far end.
    RandomSource single = start;
    for (size_t i = 0; i + 3 < count; ++i) next_uniform(single);
    for (size_t i = count - 3; i < count; ++i)
        EXPECT_EQ(face_from_uniform(next_uniform(single), 6.0), expected[i]);
}

// The throws kernel of every path counts two dice by (highest die, sum) into a joint table
// (CountTable::joint) as the single step throws them, in the shapes the counting plan of today
// never hands it (the vector paths' own loop for them): more than 16 faces in one table of
// every lane, and at most 16 into a table that other threads count into as well. The lanes
// run one after another along the sequence, each over its own throws.
TEST(LaneThrows, CountJointTablesAsTheSingleStep) {
    struct Case {
        int32_t faces;
        bool shared;
    };
    for (const Case c : {Case{20, false}, Case{6, true}}) {
        const int32_t sums = 2 * c.faces - 1;
        for (const LanePath* lane_path : available_paths()) {
            constexpr int64_t throws = 37;  // a lane's, an odd number past every unrolling
            RandomSource source;
            seed(source, 4242, 777);
            std::vector<int32_t> expected(static_cast<size_t>(c.faces * sums)), got(expected);
            RandomSource single = source;
            for (int64_t t = 0; t < throws * lane_path->lane_count; ++t) {
                const int32_t a = face_from_uniform(next_uniform(single), c.faces);
                const int32_t b = face_from_uniform(next_uniform(single), c.faces);
                ++expected[static_cast<size_t>((std::max(a, b) - 1) * sums + a + b - 2)];
            }
            CountTable joint = CountTable::joint(sums);
            joint.counts = got.data();
            joint.shared = c.shared;
            LaneStates lanes = lane_starts(source, 2 * throws, lane_path->lane_count);
            lane_throws(*lane_path, lanes, throws, 2, c.faces, LaneTally{joint, {}});
            EXPECT_EQ(got, expected) << lane_path->name << " F " << c.faces;
            EXPECT_EQ(lane_state(lanes, lane_path->lane_count - 1).s1, single.s1);
        }
    }
}

// A split needs u * F just below a power of two 2^j, so that the unfused sum rounds across
// the binade boundary: the search aims z at u * F = 2^j for random F and tries its
// neighbours. Run with --gtest_also_run_disabled_tests.
TEST(FusedFaceMap, DISABLED_SearchForPairs) {
    std::mt19937_64 random(20240611);
    int found = 0;
    for (int64_t i = 0; i < 100000000 && found < 6; ++i) {
        const int j = 24 + static_cast<int>(random() % 7);  // 2^24 .. 2^30
        const int64_t low = int64_t{1} << j, high = (int64_t{1} << 31) - 1;
        const auto f = static_cast<int32_t>(
            low + 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(high - low)));
        const auto aim = static_cast<int64_t>(std::ldexp(1.0, j) / (uniform_scale * f));
        for (int64_t z = aim - 1; z <= aim + 1; ++z) {
            if (z < 1 || z > 2147483562) continue;
            auto zz = static_cast<int32_t>(z);
            if (unfused_face(zz, f) != fused_face(zz, f)) {
                std::printf("z = %d, F = %d: unfused %.0f, fused %.0f\n", zz, f,
                            unfused_face(zz, f), fused_face(zz, f));
                ++found;
            }
        }
    }
}
