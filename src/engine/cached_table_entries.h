// The most entries (of 4 bytes: 1 MiB) that a table of counts may have and still stay within
// the caches while a run counts into it. Internal to the engine.
#ifndef TUMBRIL_ENGINE_CACHED_TABLE_ENTRIES_H
#define TUMBRIL_ENGINE_CACHED_TABLE_ENTRIES_H

#include <cstdint>

namespace tumbril::engine {

inline constexpr int64_t cached_table_entries = int64_t{1} << 18;

}  // namespace tumbril::engine

#endif
