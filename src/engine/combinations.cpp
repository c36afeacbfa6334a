// Systematic mode: the power that counts the combinations, the odometer that walks them, and
// the echo of each one.
#include "engine/trials.h"
#include "fast_trials.h"
#include "text/layouts.h"

#include <vector>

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

// The loop carries like an odometer: with face_count 6, {6, 6, 2} becomes {1, 1, 3} and gives 2,
// while {6, 6, 6} becomes {1, 1, 1} and gives 3.
int32_t odometer_step(std::span<int32_t> dice, int32_t face_count) {
    size_t j = 0;
    while (j < dice.size() && dice[j] == face_count) dice[j++] = 1;
    if (j < dice.size()) ++dice[j];
    return static_cast<int32_t>(j);
}

// Each step builds on what the span already holds, so trial numbers must come in order from 1.
void next_combination(std::span<int32_t> dice, int32_t face_count, int32_t trial_number) {
    if (trial_number == 1) {
        for (int32_t& face : dice) face = 1;
        return;
    }
    odometer_step(dice, face_count);
}

void echo_combination(Destination& console, std::span<const int32_t> dice) {
    std::vector<FieldValue> values;
    values.reserve(dice.size());
    for (int32_t face : dice) values.push_back(integer_value(face));
    render_line(console, echo_layout, values, false);
}
