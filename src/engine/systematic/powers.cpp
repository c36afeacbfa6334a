// Powers of integers: wrapping 32-bit, and exact up to a limit.
#include "engine/powers.h"

namespace tumbril::engine {

int32_t integer_power(int32_t base, int32_t exponent) {
    if (exponent == 0 || base == 1) return 1;
    if (exponent == 1) return base;
    // Wrapping 32-bit products, done unsigned so that overflow is defined.
    uint32_t b = static_cast<uint32_t>(base);
    uint32_t e = static_cast<uint32_t>(exponent);
    uint32_t result = (e & 1) ? b : 1u;
    for (e >>= 1; e != 0; e >>= 1) {
        b *= b;
        if (e & 1) result *= b;
    }
    return static_cast<int32_t>(result);
}

int64_t power_up_to(int64_t base, int32_t exponent, int64_t limit) {
    if (base <= 1) return exponent == 0 ? 1 : base;  // 0^n is 0, 1^n is 1
    int64_t power = 1;
    for (int32_t i = 0; i < exponent; ++i) {
        if (power > limit / base) return limit + 1;
        power *= base;
    }
    return power;
}

}  // namespace tumbril::engine
