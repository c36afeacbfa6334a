// The run, in one pass: banner, dialogue, results files, arrays, trials, rows, end.
#include "driver/run.h"

#include "core/destination.h"
#include "core/interrupts.h"
#include "core/line_end.h"
#include "core/line_input.h"
#include "core/program.h"
#include "core/run_arrays.h"
#include "driver/console.h"
#include "driver/dialogue.h"
#include "driver/options.h"
#include "engine/engine.h"
#include "engine/lane_path.h"
#include "report/results_files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace tumbril::driver {

namespace {

// Flush-to-zero and denormals-are-zero. No value of the run comes near the subnormal range,
// so this changes no result; it only keeps the arithmetic free of slow paths.
void set_floating_point_mode() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

// One allocator arena for every thread of the process: a worker thread that did allocate
// would otherwise reserve an arena of its own, 64 MiB of address space, which the memory
// budget does not see.
void set_allocator_mode() { mallopt(M_ARENA_MAX, 1); }

// A standard stream that was closed keeps its number, held by a descriptor on which every read
// and write fails: otherwise the system would hand that number to our own pipe or a results
// file, and the dialogue would read from the interrupt pipe, or the console write into a file.
void hold_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_PATH | O_CLOEXEC);
}

// The version in the banner is the project's own, as --version shows it.
void write_banner(core::Destination& console) {
    static constexpr std::string_view banner =
        " ==============================================================================" TUMBRIL_LINE_END
        "                  Tumbrilcoxast v" TUMBRIL_VERSION " by Merrowfaldine " TUMBRIL_LINE_END
        " ==============================================================================" TUMBRIL_LINE_END;
    console.append(banner.data(), banner.size());
}

}  // namespace

int run_program(int argument_count, char** arguments, engine::LanePaths lane_paths) {
    set_floating_point_mode();
    set_allocator_mode();
    hold_closed_standard_streams();
    core::install_interrupt_handlers();
    core::install_memory_failure_handler();
    // Tests and benchmarks name the lane path to use, and --version shows the one so chosen;
    // the results are the same on every lane path.
    const engine::LanePath& lane_path =
        engine::lane_path_named(lane_paths, std::getenv("TUMBRILCOXAST_LANES"));
    if (const std::optional<int> status =
            run_option(argument_count, arguments, engine::lane_path_name(lane_path)))
        return *status;

    core::MemoryBudget budget;
    Console console{core::LineReader{.fd = 0, .buffer = {}, .budget = &budget},
                    core::Destination::console()};
    write_banner(console.output);

    const engine::RunSettings settings = run_dialogue(console);
    report::ResultsFiles files;
    // The engine's arrays come after the files, so that both headers remain after 179 or 41.
    engine::Engine trial_engine(settings, budget, console.output, lane_path);
    files.write(settings, trial_engine.run());

    console.output.close();
    files.close();
    return 0;
}

}  // namespace tumbril::driver
