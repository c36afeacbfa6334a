// The random-number reply becomes the seed of the random source.
#ifndef TUMBRIL_DRIVER_SEED_FROM_REPLY_H
#define TUMBRIL_DRIVER_SEED_FROM_REPLY_H

#include "engine/settings.h"

#include <string_view>

namespace tumbril::driver {

// A nonzero 32-bit integer (blanks and tabs around it allowed) is mixed into a pair; any
// other reply gives (0, 0), the standard sequence.
engine::SeedPair seed_from_reply(std::string_view reply);

}  // namespace tumbril::driver

#endif
