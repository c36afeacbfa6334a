// Powers of integers: F to the power N, the number of combinations of N dice with F faces.
#ifndef TUMBRIL_ENGINE_POWERS_H
#define TUMBRIL_ENGINE_POWERS_H

#include <cstdint>

namespace tumbril::engine {

// base to the power exponent in wrapping 32-bit arithmetic (square and multiply).
int32_t integer_power(int32_t base, int32_t exponent);
// base to the power exponent computed exactly, for a base of 0 or more, as long as it stays
// at or below `limit`; any larger power gives limit + 1.
int64_t power_up_to(int64_t base, int32_t exponent, int64_t limit);

}  // namespace tumbril::engine

#endif
