// Jumping ahead in the sequence: n steps of a multiplicative generator multiply its state by
// the multiplier to the power n, modulo the component's prime modulus.
#include "engine/random_source.h"
#include "lanes.h"

namespace {

int32_t times(int32_t state, uint64_t factor, const GeneratorComponent& c) {
    return static_cast<int32_t>(static_cast<uint64_t>(state) * factor %
                                static_cast<uint64_t>(c.modulus));
}

// The multiplier to the power `steps`: the powers repeat with period m - 1 (Fermat).
uint64_t jump_factor(uint64_t steps, const GeneratorComponent& c) {
    const auto m = static_cast<uint64_t>(c.modulus);
    return power_mod(static_cast<uint64_t>(c.multiplier), steps % (m - 1), m);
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
    source.s1 = times(source.s1, jump_factor(steps, first_component), first_component);
    source.s2 = times(source.s2, jump_factor(steps, second_component), second_component);
    return source;
}

LaneStates lane_starts(RandomSource source, uint64_t stride) {
    const uint64_t jump1 = jump_factor(stride, first_component);
    const uint64_t jump2 = jump_factor(stride, second_component);
    LaneStates lanes;
    for (int lane = 0; lane < lane_count; ++lane) {
        lanes.s1[lane] = source.s1;
        lanes.s2[lane] = source.s2;
        source.s1 = times(source.s1, jump1, first_component);
        source.s2 = times(source.s2, jump2, second_component);
    }
    return lanes;
}

RandomSource lane_state(const LaneStates& lanes, int lane) {
    return RandomSource{lanes.s1[lane], lanes.s2[lane]};
}
