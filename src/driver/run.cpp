// The run, in one pass: banner, dialogue, results files, arrays, trials, rows, end.
#include "driver/driver.h"
#include "engine/engine.h"
#include "report/report.h"

#include <cerrno>
#include <fcntl.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

// Flush-to-zero and denormals-are-zero. No value of the run comes near the subnormal range,
// so this changes no result; it only keeps the arithmetic free of slow paths.
void set_floating_point_mode() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

// A standard stream that was closed keeps its number, held by a descriptor on which every read
// and write fails: otherwise the system would hand that number to our own pipe or a results
// file, and the dialogue would read from the interrupt pipe, or the console write into a file.
void hold_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_PATH | O_CLOEXEC);
}

void write_banner() {
    static constexpr std::string_view banner =
        " ==============================================================================\r\n"
        "                  Tumbrilcoxast v1.0 by Merrowfaldine \r\n"
        " ==============================================================================\r\n";
    destination_append(console_output(), banner.data(), banner.size());
}

// The seven arrays, in their fixed order; sizes follow the wrapping 32-bit arithmetic of the
// settings, so answers beyond any array reach the size check unchanged.
void allocate_arrays(const RunSettings& settings, TrialEngine& engine) {
    const int32_t n = settings.dice_count, f = settings.face_count;
    const auto nf = static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(f));
    const uint64_t dice = n > 0 ? static_cast<uint64_t>(n) : 0;
    const uint64_t faces = f > 0 ? static_cast<uint64_t>(f) : 0;
    const uint64_t sums =
        n > nf ? 0
               : static_cast<uint64_t>(static_cast<uint32_t>(nf) - static_cast<uint32_t>(n) + 1u);

    Tallies& t = engine.tallies;
    engine.dice.faces = static_cast<int32_t*>(allocate_run_array(dice, 4));
    engine.dice.dice_count = n;
    t.at_least_counts = static_cast<int32_t*>(allocate_run_array(faces, 4));
    t.at_least_probabilities = static_cast<double*>(allocate_run_array(faces, 8));
    t.previous_at_least_probabilities = static_cast<double*>(allocate_run_array(faces, 8));
    t.sum_counts = static_cast<int32_t*>(allocate_run_array(sums, 4));
    t.sum_probabilities = static_cast<double*>(allocate_run_array(sums, 8));
    t.previous_sum_probabilities = static_cast<double*>(allocate_run_array(sums, 8));
    // Fresh pages are zero: the count tables and the previous probability tables start cleared.
    t.dice_count = n;
    t.face_count = f;
    t.sum_size = sums;
}

void choose_trial_count(RunSettings& settings) {
    if (settings.mode == 1) {
        settings.trial_count = integer_power(settings.face_count, settings.dice_count);
        settings.auto_trials = false;
    } else if (settings.trial_count == 0) {
        settings.trial_count = batch_size;
        settings.auto_trials = true;
    } else {
        settings.auto_trials = false;
    }
}

}  // namespace

int run_program() {
    set_floating_point_mode();
    hold_closed_standard_streams();
    install_interrupt_handlers();
    install_memory_failure_handler();
    write_banner();

    RunSettings settings;
    std::string random_reply;
    run_dialogue(settings, random_reply);

    TrialEngine engine;
    engine.settings = &settings;
    if (settings.mode == 0) {
        SeedPair pair = seed_from_reply(random_reply);
        seed(engine.random, pair.first, pair.second);
    }

    open_results_files();
    allocate_arrays(settings, engine);
    choose_trial_count(settings);
    run_engine(engine);
    write_results(settings, engine.tallies, engine.smallest_sum_probability);

    destination_flush(console_output());
    close_results_files();
    return 0;
}
