// The paths of the random source's lanes (portable, AVX2, AVX-512), one row each in one
// table: every path gives the same reals, so the choice changes nothing but the speed.
#ifndef TUMBRIL_ENGINE_LANE_PATH_H
#define TUMBRIL_ENGINE_LANE_PATH_H

#include <cstdint>
#include <span>

namespace tumbril::engine {

// One path's row: its name, lane count, cadence, availability and kernels (lanes.h).
struct LanePath;
// A table of paths, the preferred first.
using LanePaths = std::span<const LanePath* const>;

// The words in which an x86 processor tells what it runs: CPUID leaf 1's ECX, leaf 7's EBX
// (subleaf 0), and XCR0's low word, the register state the system saves on a switch. All 0
// where there are none (another architecture, or a leaf the processor lacks).
struct ProcessorWords {
    uint32_t leaf1_ecx = 0;
    uint32_t leaf7_ebx = 0;
    uint32_t xcr0 = 0;
};
// This processor's words.
ProcessorWords this_processor_words();

// The program's table: the widest path first, the portable one, which every processor runs,
// last.
LanePaths lane_paths();
// Whether a processor with these words runs the path: the AVX2 lanes need AVX2 and a system
// that saves the 256-bit registers; the AVX-512 ones need AVX-512F, DQ and VL and a system
// that saves the mask and 512-bit registers too.
bool lane_path_runs_on(const LanePath& lane_path, const ProcessorWords& words);
// Whether this processor runs the path.
bool lane_path_available(const LanePath& lane_path);
// The first path of the table that this processor runs.
const LanePath& best_lane_path(LanePaths paths);
// The path of that name ("portable", "avx2", "avx512") when this processor runs it; the best
// one for any other name, a null one included, or for a path the processor lacks.
const LanePath& lane_path_named(LanePaths paths, const char* name);
// The name of a path, as lane_path_named takes it.
const char* lane_path_name(const LanePath& lane_path);

}  // namespace tumbril::engine

#endif
