// Systematic mode: the odometer that walks the combinations, and the echo of each one.
#include "systematic/combinations.h"

#include "text/layouts.h"
#include "text/render_line.h"

#include <vector>

namespace tumbril::engine {

// Steps a throw in place through its combinations and renders a throw as echo text.
int32_t odometer_step(std::span<int32_t> dice, int32_t face_count) {
    size_t j = 0;
    while (j < dice.size() && dice[j] == face_count) dice[j++] = 1;
    // With two dice and F = 6, 6 1 becomes 1 2 and returns 1; 6 6 has wrapped to 1 1, so no die is
    // raised.
    if (j < dice.size()) ++dice[j];
    return static_cast<int32_t>(j);
}

void next_combination(std::span<int32_t> dice, int32_t face_count, int32_t trial_number) {
    if (trial_number == 1) {
        for (int32_t& face : dice) face = 1;
        return;
    }
    // The number itself is not used here: the step starts from the faces in `dice`, so calls must
    // come in order.
    odometer_step(dice, face_count);
}

void echo_combination(core::Destination& console, std::span<const int32_t> dice) {
    std::vector<text::FieldValue> values;
    values.reserve(dice.size());
    for (int32_t face : dice) values.push_back(text::integer_value(face));
    text::render_line(console, text::echo_layout, values, false);
}

}  // namespace tumbril::engine
