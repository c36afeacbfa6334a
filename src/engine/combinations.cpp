// Systematic mode: the power that counts the combinations, the odometer that walks them, and
// the echo of each one.
#include "engine/engine.h"
#include "report/report.h"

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

void next_combination(DiceThrow& dice, int32_t face_count, int32_t trial_number) {
    int32_t* faces = dice.faces;
    int32_t n = dice.dice_count;
    if (trial_number == 1) {
        for (int32_t i = 0; i < n; ++i) faces[i] = 1;
        return;
    }
    int32_t j = 0;
    while (j < n && faces[j] == face_count) faces[j++] = 1;
    if (j < n) ++faces[j];
}

void echo_combination(const DiceThrow& dice) {
    static std::vector<FieldValue> values;
    values.clear();
    for (int32_t i = 0; i < dice.dice_count; ++i) values.push_back(integer_value(dice.faces[i]));
    render_line(console_output(), echo_layout, values, false);
}
