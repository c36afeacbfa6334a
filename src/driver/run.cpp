// The run, in one pass: banner, dialogue, results files, arrays, trials, rows, end.
#include "driver/run.h"

#include "core/destination.h"
#include "core/interrupts.h"
#include "core/run_arrays.h"
#include "core/processors.h"
#include "core/workers.h"
#include "driver/console.h"
#include "driver/dialogue.h"
#include "driver/options.h"
#include "driver/seed.h"
#include "engine/engine.h"
#include "engine/random_source.h"
#include "engine/tables.h"
#include "report/results_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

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

void open_console(Console& console, MemoryBudget& budget) {
    console.input.fd = 0;
    console.input.budget = &budget;
    console.output.fd = 1;
    console.output.unit = -1;
    console.output.name = "CONOUT$";
    console.output.interactive = isatty(1) == 1;
    register_open_destination(console.output);
}

void write_banner(Destination& console) {
    static constexpr std::string_view banner =
        " ==============================================================================\r\n"
        "                  Tumbrilcoxast v1.0 by Merrowfaldine \r\n"
        " ==============================================================================\r\n";
    destination_append(console, banner.data(), banner.size());
}

// The number of throws of the first run of the trial loop, and whether it is automatic mode.
void choose_trial_count(RunSettings& settings) {
    if (settings.mode == Mode::systematic) {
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

int run_program(int argument_count, char** arguments) {
    set_floating_point_mode();
    hold_closed_standard_streams();
    install_interrupt_handlers();
    install_memory_failure_handler();
    if (const std::optional<int> status = run_option(argument_count, arguments)) return *status;

    MemoryBudget budget;
    Console console;
    open_console(console, budget);
    write_banner(console.output);

    RunSettings settings;
    std::string random_reply;
    run_dialogue(console, settings, random_reply);
    RandomSource random;
    if (settings.mode == Mode::statistical) {
        const SeedPair pair = seed_from_reply(random_reply);
        seed(random, pair.first, pair.second);
    }

    ResultsFiles files;
    open_results_files(files);
    RunTables tables = allocate_run_tables(settings, budget);
    choose_trial_count(settings);
    const int threads = worth_more_threads(settings) ? usable_processors() : 1;
    TrialContext engine{settings, tables, random, console.output, budget, threads};
    // Tests and benchmarks name the lanes to use; the results are the same on every path.
    engine.lanes = bulk_path_named(std::getenv("TUMBRILCOXAST_LANES"));
    const EngineResult found = run_engine(engine);
    write_results(files, settings, tables.tallies, found);

    close_destination(console.output);
    close_results_files(files);
    return 0;
}
