// The plan of a run, made once from the dialogue's answers and read by everything after it.
#ifndef TUMBRIL_ENGINE_SETTINGS_H
#define TUMBRIL_ENGINE_SETTINGS_H

#include <cstdint>

namespace tumbril::engine {

enum class Mode : int32_t { statistical = 0, systematic = 1 };

// The two words the random source is seeded with; (0, 0) is the standard sequence.
struct SeedPair {
    uint32_t first = 0;
    uint32_t second = 0;
};

struct RunSettings {
    Mode mode = Mode::statistical;
    int32_t dice_count = 0;  // N
    int32_t face_count = 0;  // F
    // F to the power N in wrapping 32-bit arithmetic: in systematic mode the number of
    // combinations, which the dialogue keeps within 32 bits.
    int32_t combinations = 0;
    // The last throw of the first batch: the answer in statistical mode (10000
    // in automatic mode), F to the power N in systematic mode.
    int32_t trial_count = 0;
    bool auto_trials = false;  // automatic mode: batches of 10000 until the probabilities settle
    SeedPair seed;             // statistical mode's random source
};

// Throws per batch of automatic mode, and its first number of throws.
inline constexpr int32_t batch_size = 10000;

}  // namespace tumbril::engine

#endif
