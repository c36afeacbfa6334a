// Choosing the lanes' implementation: what the processor runs, and the paths by name.
#include "engine/lane_path.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tumbril::engine {

namespace {

// The bits of the words that the paths need.
constexpr uint32_t osxsave = 1u << 27, avx = 1u << 28;  // leaf 1, ECX
constexpr uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17,
                   avx512vl = 1u << 31;                   // leaf 7, EBX
constexpr uint32_t sse_avx_state = 0x6, mask_zmm_state = 0xE0;  // XCR0

// Asks for all of the bits, not just one: with bits 0x6, a word of 0x2 fails.
bool has(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

}  // namespace

ProcessorWords this_processor_words() {
    ProcessorWords words;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Returns 0 when the processor lacks the leaf; the word then stays 0, which rules out every
    // path that tests it.
    if (__get_cpuid(1, &a, &b, &c, &d) != 0) words.leaf1_ecx = c;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) words.leaf7_ebx = b;
    // XGETBV exists where the system has turned on OSXSAVE.
    if (has(words.leaf1_ecx, osxsave)) {
        unsigned low = 0, high = 0;
        // ECX = 0 selects XCR0; the bits tested later all lie in its low half, EAX.
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        words.xcr0 = low;
    }
#endif
    return words;
}

bool bulk_path_runs_on(BulkPath path, const ProcessorWords& words) {
    if (path == BulkPath::portable) return true;
    // Both paths below need this: an XCR0 of 0x7 passes 0x6 but not 0xE0, so it allows AVX2 and
    // refuses AVX-512, while 0xE7 passes both.
    const bool wide_registers =
        has(words.leaf1_ecx, osxsave | avx) && has(words.xcr0, sse_avx_state);
    if (path == BulkPath::avx2) return wide_registers && has(words.leaf7_ebx, avx2);
    return wide_registers && has(words.xcr0, mask_zmm_state) &&
           has(words.leaf7_ebx, avx512f | avx512dq | avx512vl);
}

bool bulk_path_available(BulkPath path) { return bulk_path_runs_on(path, this_processor_words()); }

BulkPath best_bulk_path() {
    // Worked out on the first call and then kept. The widest path is tried first; portable needs
    // no test, as it runs everywhere.
    static const BulkPath best = bulk_path_available(BulkPath::avx512) ? BulkPath::avx512
                                 : bulk_path_available(BulkPath::avx2) ? BulkPath::avx2
                                                                       : BulkPath::portable;
    return best;
}

const char* bulk_path_name(BulkPath path) {
    switch (path) {
    case BulkPath::portable: return "portable";
    case BulkPath::avx2: return "avx2";
    case BulkPath::avx512: return "avx512";
    }
    return "";
}

BulkPath bulk_path_named(const char* name) {
    // strcmp must not be given a null pointer. A known name whose path cannot run here matches
    // nothing, so "avx512" on a processor with only AVX2 falls through to avx2.
    if (name != nullptr) {
        for (BulkPath path : {BulkPath::portable, BulkPath::avx2, BulkPath::avx512})
            if (std::strcmp(name, bulk_path_name(path)) == 0 && bulk_path_available(path))
                return path;
    }
    return best_bulk_path();
}

}  // namespace tumbril::engine
