// Choosing the lanes' implementation: what the processor runs, and the paths by name.
#include "engine/lane_path.h"

#include "lanes_avx512.h"

#include <cstring>

namespace tumbril::engine {

// Answers which lane implementations this processor can run, picks the widest of them, and maps
// paths to names and back. Both the default choice and the lookup by name go through the
// availability test, with portable as the fallback on every architecture.
bool bulk_path_available(BulkPath path) {
    if (path == BulkPath::portable) return true;
#if defined(__x86_64__) || defined(__i386__)
    if (path == BulkPath::avx512) return avx512_lanes_supported();
    // Only avx2 is left to ask about here.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

BulkPath best_bulk_path() {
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
    if (name != nullptr) {
        // An exact, case-sensitive match; "avx512" on a processor with only AVX2 falls through and
        // yields avx2.
        for (BulkPath path : {BulkPath::portable, BulkPath::avx2, BulkPath::avx512})
            if (std::strcmp(name, bulk_path_name(path)) == 0 && bulk_path_available(path))
                return path;
    }
    return best_bulk_path();
}

}  // namespace tumbril::engine
