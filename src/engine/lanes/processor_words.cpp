// What this processor tells it runs, for the rows' runs_on.
#include "engine/lane_path.h"
#include "extensions.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tumbril::engine {

ProcessorWords this_processor_words() {
    ProcessorWords words;
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) != 0) words.leaf1_ecx = c;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) words.leaf7_ebx = b;
    // XGETBV exists where the system has turned on OSXSAVE.
    if (extensions::has(words.leaf1_ecx, extensions::osxsave)) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        words.xcr0 = low;
    }
#endif
    return words;
}

}  // namespace tumbril::engine
