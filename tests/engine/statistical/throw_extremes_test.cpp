// The highest face and the sum of a run of faces, through the lanes, against single draws.
#include "statistical/throw_extremes.h"
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// A throw's highest face and sum, drawn one by one for few dice and through the lanes in
// chunks for many, are those of the single steps, and leave the same state.
TEST(ThrowExtremes, FacesExtremesMatchSingleDraws) {
    const int64_t counts[] = {
        0, 1, 2, 15, 1023, 1024, 1025, 65536, 65537, 16 * 65536 + 17, 2 * 16 * 65536 + 1023};
    for (const LanePath* lane_path : available_paths()) {
        for (int64_t count : counts) {
            for (double faces : {1.0, 6.0, 1000.0, 2147483647.0}) {
                RandomSource drawn, single;
                seed(drawn, 41, static_cast<uint32_t>(count));
                single = drawn;
                const Extremes found = faces_extremes(*lane_path, drawn, count, faces);
                Extremes expected;
                for (int64_t i = 0; i < count; ++i) {
                    const int32_t face = face_from_uniform(next_uniform(single), faces);
                    expected.highest = std::max(expected.highest, face);
                    expected.sum += face;
                }
                EXPECT_EQ(found.highest, expected.highest) << count << " faces of " << faces;
                EXPECT_EQ(found.sum, expected.sum) << count << " faces of " << faces;
                EXPECT_EQ(drawn.s1, single.s1) << count;
                EXPECT_EQ(drawn.s2, single.s2) << count;
            }
        }
    }
}

}  // namespace
