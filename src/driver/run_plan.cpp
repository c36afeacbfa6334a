// The plan of a run: the checks on the answers, the number of combinations, the first window
// of throws, automatic mode and the seed, all made here and nowhere after.
#include "driver/run_plan.h"

#include "core/run_arrays.h"
#include "driver/seed_from_reply.h"
#include "engine/powers.h"

#include <limits>

namespace tumbril::driver {

namespace {

constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();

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

// F to the power N, computed exactly, is above the 32-bit range.
bool too_many_combinations(int32_t faces, int32_t dice) {
    return engine::power_up_to(faces, dice, int32_max) > int32_max;
}

engine::RunSettings settings_of(const Answers& a) {
    engine::RunSettings s;
    s.mode = a.mode;
    s.dice_count = a.dice;
    s.face_count = a.faces;
    // Wrapping, as the sizes of the arrays are: the power is exact wherever a run uses it.
    s.combinations = engine::integer_power(a.faces, a.dice);
    if (a.mode == engine::Mode::systematic) {
        s.trial_count = s.combinations;
    } else {
        s.auto_trials = a.throws == 0;
        s.trial_count = s.auto_trials ? engine::batch_size : a.throws;
        s.seed = seed_from_reply(a.random_reply);
    }
    return s;
}

}  // namespace

Plan plan_run(const Answers& answers) {
    if (beyond_any_array(answers.dice, answers.faces))
        return {Verdict::beyond_reach, settings_of(answers)};
    if (outside_domain(answers.dice, answers.faces)) return {Verdict::outside_domain, {}};
    if (answers.mode == engine::Mode::systematic &&
        too_many_combinations(answers.faces, answers.dice))
        return {Verdict::too_many_combinations, {}};
    return {Verdict::run, settings_of(answers)};
}

}  // namespace tumbril::driver
