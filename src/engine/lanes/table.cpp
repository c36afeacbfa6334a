// The table of the lane paths, and the choice between them. The rows are the targets' own
// (targets.h); nothing else lists them.
#include "engine/lane_path.h"

#include "lanes.h"
#include "targets.h"

#include <cstring>

namespace tumbril::engine {

namespace {

// Order is preference: best_lane_path takes the first row this processor can run, so a row placed
// after portable could be passed over.
constexpr const LanePath* program_paths[] = {
#if defined(__x86_64__)
    &avx512::lane_path,
    &avx2::lane_path,
#endif
    &portable::lane_path,
};

}  // namespace

LanePaths lane_paths() { return program_paths; }

// Judges by the words passed in, so it can answer for a processor other than this one.
bool lane_path_runs_on(const LanePath& lane_path, const ProcessorWords& words) {
    return lane_path.runs_on(words);
}

bool lane_path_available(const LanePath& lane_path) {
    // Read once, on the first call, and reused by later ones.
    static const ProcessorWords here = this_processor_words();
    return lane_path.runs_on(here);
}

const LanePath& best_lane_path(LanePaths paths) {
    for (const LanePath* lane_path : paths)
        if (lane_path_available(*lane_path)) return *lane_path;
    // Reached when `paths` is empty or none of its rows runs here.
    return portable::lane_path;
}

const LanePath& lane_path_named(LanePaths paths, const char* name) {
    if (name != nullptr) {
        for (const LanePath* lane_path : paths)
            if (std::strcmp(name, lane_path->name) == 0 && lane_path_available(*lane_path))
                return *lane_path;
    }
    // A null name, an unknown one and a path this processor cannot run all end here, without an
    // error.
    return best_lane_path(paths);
}

const char* lane_path_name(const LanePath& lane_path) { return lane_path.name; }

const LanePath& lane_path_for_faces(const LanePath& lane_path, bool faces_safe_for_floor_plus_one) {
    // Only a path that forms faces as floor plus one is replaced, and only when the flag is false.
    return faces_safe_for_floor_plus_one || !lane_path.forms_faces_as_floor_plus_one
               ? lane_path
               : portable::lane_path;
}

}  // namespace tumbril::engine
