// The questions of the dialogue, asked until the answers make a run the program can do.
#include "driver/dialogue.h"

#include "core/line_end.h"
#include "driver/console_answers.h"
#include "driver/run_plan.h"
#include "text/layouts.h"
#include "text/render_line.h"

#include <string>

namespace tumbril::driver {

namespace {

constexpr std::string_view mode_prompt = "Modo (stat = 0, sist = 1) >> ";
constexpr std::string_view random_prompt = "Dimmi un numero a caso >> ";
constexpr std::string_view throws_prompt = "Dimmi quanti lanci devo fare (0 = auto) >> ";
constexpr std::string_view dice_prompt = "Quanti dadi devo lanciare >> ";
constexpr std::string_view faces_prompt = "Quante facce ha il dado >> ";

// The line end is part of the text, because say appends the bytes as they are.
constexpr std::string_view invalid_values_line =
    "Valori non validi: servono dadi >= 0, facce >= 1 e dadi x facce <= 2147483647" TUMBRIL_LINE_END;
constexpr std::string_view too_many_combinations_line =
    "Troppe combinazioni: facce elevato a dadi supera 2147483647" TUMBRIL_LINE_END;

void ask(Console& console, std::string_view prompt) {
    const text::FieldValue values[] = {text::text_value(prompt)};
    text::render_line(console.output, text::prompt_layout, values, true);
}

// Asks until the reply supplies a value.
int32_t ask_for_value(Console& console, std::string_view prompt) {
    // The 0 is only a placeholder: the loop ends once a reply has stored a value, and a typed 0
    // counts as one. A reply of "," repeats the prompt.
    int32_t value = 0;
    do {
        ask(console, prompt);
    } while (!read_integer_answer(console, value));
    return value;
}

// Does not flush; the next question's read does, so the message and the new prompt go out
// together.
void say(Console& console, std::string_view line) {
    console.output.append(line.data(), line.size());
}

}  // namespace

engine::RunSettings run_dialogue(Console& console) {
    // No mode yet: a first reply without a value asks again.
    int32_t mode = 2;
    do {
        ask(console, mode_prompt);
        // The result is ignored because mode outlives each pass: after 7, a reply of "," leaves 7
        // in place and the question is asked again.
        read_integer_answer(console, mode);
    } while (mode != 0 && mode != 1);
    Answers answers;
    answers.mode = mode == 1 ? engine::Mode::systematic : engine::Mode::statistical;

    std::string random_reply;
    // A systematic run skips both questions, leaving random_reply and throws in answers as they
    // were constructed.
    if (answers.mode == engine::Mode::statistical) {
        ask(console, random_prompt);
        random_reply = read_answer_line(console);
        answers.random_reply = random_reply;
        answers.throws = ask_for_value(console, throws_prompt);
    }
    // A rejected pair asks for dice and faces again, while the mode, random reply and throws
    // already given are kept.
    for (;;) {
        answers.dice = ask_for_value(console, dice_prompt);
        answers.faces = ask_for_value(console, faces_prompt);
        const Plan plan = plan_run(answers);
        switch (plan.verdict) {
        case Verdict::run:
        // Returned just like a plan that can run, with no message here, so the caller gets these
        // settings without the verdict.
        case Verdict::beyond_reach: return plan.settings;
        case Verdict::outside_domain: say(console, invalid_values_line); break;
        case Verdict::too_many_combinations: say(console, too_many_combinations_line); break;
        }
    }
}

}  // namespace tumbril::driver
