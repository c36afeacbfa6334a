// The implementations of the random source's lanes, and the choice between them: every path
// gives the same reals, so the choice changes nothing but the speed.
#ifndef TUMBRIL_ENGINE_LANE_PATH_H
#define TUMBRIL_ENGINE_LANE_PATH_H

#include <cstdint>

namespace tumbril::engine {

enum class BulkPath { portable, avx2, avx512 };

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
// Whether a processor with these words runs the path: the AVX2 lanes need AVX2 and a system
// that saves the 256-bit registers; the AVX-512 ones need AVX-512F, DQ and VL and a system
// that saves the mask and 512-bit registers too.
bool bulk_path_runs_on(BulkPath path, const ProcessorWords& words);
// True when this processor can run the path.
bool bulk_path_available(BulkPath path);
// The fastest available path, chosen once at run time.
BulkPath best_bulk_path();
// The path of that name ("portable", "avx2", "avx512") when this processor runs it; the best
// one for any other name, a null one included, or for a path the processor lacks.
BulkPath bulk_path_named(const char* name);
// The name of a path, as bulk_path_named takes it.
const char* bulk_path_name(BulkPath path);

}  // namespace tumbril::engine

#endif
