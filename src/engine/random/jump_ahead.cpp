// Jumping ahead in the sequence: n steps of a multiplicative generator multiply its state by
// the multiplier to the power n, modulo the component's prime modulus.
#include "random/jump_ahead.h"

namespace tumbril::engine {

namespace {

// Products of two states are below 2^62, so the fold reduces them without a division.
uint64_t times(uint64_t a, uint64_t b, const GeneratorComponent& c) { return reduce(a * b, c); }

}  // namespace

// The powers of the multiplier repeat with period m - 1 (Fermat).
uint64_t jump_factor(uint64_t steps, const GeneratorComponent& c) {
    uint64_t result = 1, base = static_cast<uint64_t>(c.multiplier);
    for (uint64_t e = steps % static_cast<uint64_t>(c.modulus - 1); e != 0; e >>= 1) {
        if (e & 1) result = times(result, base, c);
        base = times(base, base, c);
    }
    return result;
}

RandomSource jump_ahead(RandomSource source, uint64_t steps) {
    source.s1 = state_times(source.s1, jump_factor(steps, first_component), first_component);
    source.s2 = state_times(source.s2, jump_factor(steps, second_component), second_component);
    return source;
}

}  // namespace tumbril::engine
