// The questions of the dialogue, asked until the answers make a run the program can do.
#include "driver/dialogue.h"

#include "core/run_arrays.h"
#include "driver/console_answers.h"
#include "engine/powers.h"
#include "text/layouts.h"
#include "text/render_line.h"

#include <limits>

namespace tumbril::driver {

namespace {

constexpr std::string_view mode_prompt = "Modo (stat = 0, sist = 1) >> ";
constexpr std::string_view random_prompt = "Dimmi un numero a caso >> ";
constexpr std::string_view throws_prompt = "Dimmi quanti lanci devo fare (0 = auto) >> ";
constexpr std::string_view dice_prompt = "Quanti dadi devo lanciare >> ";
constexpr std::string_view faces_prompt = "Quante facce ha il dado >> ";

constexpr std::string_view invalid_values_line =
    "Valori non validi: servono dadi >= 0, facce >= 1 e dadi x facce <= 2147483647\r\n";
constexpr std::string_view too_many_combinations_line =
    "Troppe combinazioni: facce elevato a dadi supera 2147483647\r\n";

constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();

void ask(Console& console, std::string_view prompt) {
    const text::FieldValue values[] = {text::text_value(prompt)};
    text::render_line(console.output, text::prompt_layout, values, true);
}

// Asks until the reply supplies a value.
int32_t ask_for_value(Console& console, std::string_view prompt) {
    int32_t value = 0;
    do {
        ask(console, prompt);
    } while (!read_integer_answer(console, value));
    return value;
}

void say(Console& console, std::string_view line) {
    console.output.append(line.data(), line.size());
}

// F to the power N, computed exactly, is above the 32-bit range.
bool too_many_combinations(int32_t faces, int32_t dice) {
    return engine::power_up_to(faces, dice, int32_max) > int32_max;
}

// Arrays this large cannot be had: the allocation reports it, so the answers stand. The throw
// holds a 32-bit face per die, the at-least tables a double per face.
bool beyond_any_array(int32_t dice, int32_t faces) {
    constexpr auto limit = static_cast<int64_t>(core::array_byte_limit);
    return int64_t{dice} * int64_t{sizeof(int32_t)} >= limit ||
           int64_t{faces} * int64_t{sizeof(double)} >= limit;
}

bool outside_domain(int32_t dice, int32_t faces) {
    return dice < 0 || faces < 1 || int64_t{dice} * faces > int32_max;
}

}  // namespace

void run_dialogue(Console& console, engine::RunSettings& settings, std::string& random_reply) {
    // No mode yet: a first reply without a value asks again.
    int32_t mode = 2;
    do {
        ask(console, mode_prompt);
        read_integer_answer(console, mode);
    } while (mode != 0 && mode != 1);
    settings.mode = mode == 1 ? engine::Mode::systematic : engine::Mode::statistical;

    if (settings.mode == engine::Mode::statistical) {
        ask(console, random_prompt);
        random_reply = read_answer_line(console);
        settings.trial_count = ask_for_value(console, throws_prompt);
    }
    for (;;) {
        settings.dice_count = ask_for_value(console, dice_prompt);
        settings.face_count = ask_for_value(console, faces_prompt);
        const int32_t dice = settings.dice_count, faces = settings.face_count;
        if (beyond_any_array(dice, faces)) return;
        if (outside_domain(dice, faces)) {
            say(console, invalid_values_line);
        } else if (settings.mode == engine::Mode::systematic &&
                   too_many_combinations(faces, dice)) {
            say(console, too_many_combinations_line);
        } else {
            return;
        }
    }
}

}  // namespace tumbril::driver
