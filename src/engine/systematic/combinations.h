// Systematic mode's literal path: the odometer that walks the combinations, and the echo of
// each one.
#ifndef TUMBRIL_ENGINE_COMBINATIONS_H
#define TUMBRIL_ENGINE_COMBINATIONS_H

#include "core/destination.h"

#include <cstdint>
#include <span>

namespace tumbril::engine {

// One step of the odometer of systematic mode (digits 1 .. F, die 1 fastest): dice 0 .. j - 1,
// all at F, go back to 1 and die j goes up by one. Returns j, or the number of dice when
// every die was at F (all are then back at 1).
int32_t odometer_step(std::span<int32_t> dice, int32_t face_count);
// Turns the throw into combination number `trial_number` (1 = all ones), die 1 fastest.
void next_combination(std::span<int32_t> dice, int32_t face_count, int32_t trial_number);
// Writes the throw's echo line(s): four columns per die, 1000 dice a line.
void echo_combination(core::Destination& console, std::span<const int32_t> dice);

}  // namespace tumbril::engine

#endif
