// States of the random source chosen by what their next step gives.
#ifndef TUMBRIL_TESTS_RANDOM_STATES_H
#define TUMBRIL_TESTS_RANDOM_STATES_H

#include "random/random_source.h"

namespace tumbril::engine {

// base^exponent mod modulus, for a modulus below 2^32.
inline uint64_t power_mod(uint64_t base, uint64_t exponent, uint64_t modulus) {
    uint64_t result = 1;
    for (base %= modulus; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = result * base % modulus;
        base = base * base % modulus;
    }
    return result;
}

// The state that steps to (next1, next2): each word times the inverse of its multiplier.
inline RandomSource state_before(int32_t next1, int32_t next2) {
    auto back = [](int32_t next, const GeneratorComponent& c) {
        const auto m = static_cast<uint64_t>(c.modulus);
        const uint64_t inverse = power_mod(static_cast<uint64_t>(c.multiplier), m - 2, m);
        return static_cast<int32_t>(static_cast<uint64_t>(next) * inverse % m);
    };
    return {back(next1, first_component), back(next2, second_component)};
}

}  // namespace tumbril::engine

#endif
