// The random-number reply becomes the seed of the random source.
#ifndef TUMBRIL_DRIVER_SEED_FROM_REPLY_H
#define TUMBRIL_DRIVER_SEED_FROM_REPLY_H

#include <cstdint>
#include <string_view>

namespace tumbril::driver {

struct SeedPair {
    uint32_t first;
    uint32_t second;
};
// A nonzero 32-bit integer (blanks and tabs around it allowed) is mixed into a pair; any
// other reply gives (0, 0), the standard sequence.
SeedPair seed_from_reply(std::string_view reply);

}  // namespace tumbril::driver

#endif
