// For the tests: the echo block's measure, whose edges the tests pin. The program itself calls it
// only within all_combinations.cpp.
#ifndef TUMBRIL_ENGINE_ALL_COMBINATIONS_SEAM_H
#define TUMBRIL_ENGINE_ALL_COMBINATIONS_SEAM_H

#include "systematic/all_combinations.h"

namespace tumbril::engine {

// How many dice (from die 1) run through all their combinations within one echo block; 0 when
// not even one round of die 1 fits.
int32_t echo_block_inner_dice(int32_t dice, int32_t faces);

}  // namespace tumbril::engine

#endif
