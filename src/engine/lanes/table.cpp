// The table of the lanes' paths, and the choice between them. The rows are the targets' own
// (lane_targets.h); nothing else lists them.
#include "engine/lane_path.h"

#include "targets.h"
#include "lanes.h"

#include <cstring>

namespace tumbril::engine {

namespace {

constexpr const LanePath* program_paths[] = {
#if defined(__x86_64__)
    &avx512::path,
    &avx2::path,
#endif
    &portable::path,
};

}  // namespace

LanePaths lane_paths() { return program_paths; }

bool lane_path_available(const LanePath& path) { return path.available(); }

const LanePath& best_lane_path(LanePaths paths) {
    for (const LanePath* path : paths)
        if (path->available()) return *path;
    return portable::path;
}

const LanePath& lane_path_named(LanePaths paths, const char* name) {
    if (name != nullptr) {
        for (const LanePath* path : paths)
            if (std::strcmp(name, path->name) == 0 && path->available()) return *path;
    }
    return best_lane_path(paths);
}

const char* lane_path_name(const LanePath& path) { return path.name; }

const LanePath& lane_path_for_faces(const LanePath& path, bool floor_plus_one) {
    return floor_plus_one || !path.floor_plus_one ? path : portable::path;
}

}  // namespace tumbril::engine
