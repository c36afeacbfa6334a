// Jumping ahead in the sequence: n steps of a multiplicative generator multiply its state by
// the multiplier to the power n, modulo the component's prime modulus.
#include "engine/bulk_random.h"

namespace {

constexpr uint64_t m1 = 2147483563, a1 = 40014;
constexpr uint64_t m2 = 2147483399, a2 = 40692;

int32_t times(int32_t state, uint64_t factor, uint64_t modulus) {
    return static_cast<int32_t>(static_cast<uint64_t>(state) * factor % modulus);
}

}  // namespace

uint64_t power_mod(uint64_t base, uint64_t exponent, uint64_t modulus) {
    uint64_t result = 1;
    for (base %= modulus; exponent != 0; exponent >>= 1) {
        if (exponent & 1) result = result * base % modulus;
        base = base * base % modulus;
    }
    return result;
}

RandomSource jump_ahead(RandomSource source, uint64_t steps) {
    // The multipliers' powers repeat with period m - 1 (Fermat).
    source.s1 = times(source.s1, power_mod(a1, steps % (m1 - 1), m1), m1);
    source.s2 = times(source.s2, power_mod(a2, steps % (m2 - 1), m2), m2);
    return source;
}

LaneStates lane_starts(RandomSource source, uint64_t stride) {
    const uint64_t jump1 = power_mod(a1, stride % (m1 - 1), m1);
    const uint64_t jump2 = power_mod(a2, stride % (m2 - 1), m2);
    LaneStates lanes;
    for (int lane = 0; lane < lane_count; ++lane) {
        lanes.s1[lane] = source.s1;
        lanes.s2[lane] = source.s2;
        source.s1 = times(source.s1, jump1, m1);
        source.s2 = times(source.s2, jump2, m2);
    }
    return lanes;
}

RandomSource lane_state(const LaneStates& lanes, int lane) {
    return RandomSource{lanes.s1[lane], lanes.s2[lane]};
}
