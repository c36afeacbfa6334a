// The random-number reply as a seed: a nonzero 32-bit integer is mixed into the pair, anything
// else keeps the standard sequence of (0, 0).
#include "driver/seed_from_reply.h"

#include <gtest/gtest.h>

using namespace tumbril::driver;
using tumbril::engine::SeedPair;

namespace {

// The mixing steps written out once more, all modulo 2^64.
uint64_t mixed(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void expect_pair(std::string_view reply, uint64_t z) {
    SeedPair pair = seed_from_reply(reply);
    EXPECT_EQ(pair.first, static_cast<uint32_t>(z & 0xFFFFFFFFu)) << "[" << reply << "]";
    EXPECT_EQ(pair.second, static_cast<uint32_t>(z >> 32)) << "[" << reply << "]";
}

// The steps above are the well-known 64-bit mixer: from 0 it gives 0xE220A8397B1DCDAF.
TEST(SeedFromReply, TheTestsMixerIsTheKnownOne) { EXPECT_EQ(mixed(0), 0xE220A8397B1DCDAFull); }

TEST(SeedFromReply, IntegersAreMixedIntoBothWords) {
    expect_pair("1", mixed(1));
    expect_pair("42", mixed(42));
    expect_pair("+42", mixed(42));
    expect_pair("0042", mixed(42));
    expect_pair("2147483647", mixed(2147483647));
    // Negative values count as their 32-bit pattern, widened without sign extension.
    expect_pair("-1", mixed(0xFFFFFFFFull));
    expect_pair("-2147483648", mixed(0x80000000ull));
    expect_pair("-42", mixed(0x100000000ull - 42));
}

TEST(SeedFromReply, BlanksAndTabsAtBothEndsAreStripped) {
    expect_pair("  7", mixed(7));
    expect_pair("\t7\t ", mixed(7));
    expect_pair(" \t -7 \t", mixed(0x100000000ull - 7));
}

// Nearby numbers give unrelated pairs.
TEST(SeedFromReply, DifferentNumbersGiveDifferentPairs) {
    SeedPair a = seed_from_reply("1"), b = seed_from_reply("2");
    EXPECT_NE(a.first, b.first);
    EXPECT_NE(a.second, b.second);
}

TEST(SeedFromReply, AnythingElseSeedsZeroZero) {
    const char* replies[] = {
        "",           "   ",         "abc", "3.7", "/",   ",",  "0",
        "-0",         "+0",          "000", "+",   "-",   "5x", "1 2",
        "2147483648", "-2147483649", "1e3", "'5'", "--5", "5-", "99999999999999999999999",
        "\r5",        "5\r"};
    for (const char* reply : replies) {
        SeedPair pair = seed_from_reply(reply);
        EXPECT_EQ(pair.first, 0u) << "[" << reply << "]";
        EXPECT_EQ(pair.second, 0u) << "[" << reply << "]";
    }
}

}  // namespace
