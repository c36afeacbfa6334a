// Jumping ahead in the sequence: n steps of a multiplicative generator multiply its state by
// the multiplier to the power n, modulo the component's prime modulus.
#ifndef TUMBRIL_ENGINE_JUMP_AHEAD_H
#define TUMBRIL_ENGINE_JUMP_AHEAD_H

#include "random/random_source.h"

#include <cstdint>

namespace tumbril::engine {

// The component's multiplier to the power `steps`, modulo its modulus: the factor by which
// state_times moves a state that many steps on.
uint64_t jump_factor(uint64_t steps, const GeneratorComponent& component);
// The state `steps` single steps after `source`.
RandomSource jump_ahead(RandomSource source, uint64_t steps);

}  // namespace tumbril::engine

#endif
