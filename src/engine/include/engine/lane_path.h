// The implementations of the random source's lanes, and the choice between them: every path
// gives the same reals, so the choice changes nothing but the speed.
#ifndef TUMBRIL_ENGINE_LANE_PATH_H
#define TUMBRIL_ENGINE_LANE_PATH_H

namespace tumbril::engine {

enum class BulkPath { portable, avx2, avx512 };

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
