// The random-number reply becomes the seed pair: a nonzero 32-bit integer is spread over both
// words by a 64-bit mixing function, so nearby numbers give unrelated sequences; every other
// reply keeps the standard sequence of the seed (0, 0).
#include "driver/seed_from_reply.h"

#include "driver/blanks.h"
#include "driver/parse_int32.h"

namespace tumbril::driver {

namespace {

uint64_t mix64(uint64_t x) {
    uint64_t z = x + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

engine::SeedPair seed_from_reply(std::string_view reply) {
    int32_t value = 0;
    if (!parse_int32(trim_blanks(reply), value) || value == 0) return {0, 0};
    const uint64_t word = static_cast<uint32_t>(value);
    uint64_t z = mix64(word);
    return {static_cast<uint32_t>(z), static_cast<uint32_t>(z >> 32)};
}

}  // namespace tumbril::driver
