// The highest face and the sum of a run of faces, which is all a throw's tally needs: drawn
// through the lanes in chunks when the throw has many dice, so that no whole throw is stored.
#include "core/interrupts.h"
#include "fast_trials.h"

#include <algorithm>

Extremes faces_extremes(BulkPath path, RandomSource& source, int64_t count, double faces,
                        std::span<int32_t> buffer) {
    Extremes found;
    if (count < lanes_from_faces || buffer.size() < faces_chunk) {
        for (int64_t i = 0; i < count; ++i) {
            const int32_t face = face_from_uniform(next_uniform(source), faces);
            found.highest = std::max(found.highest, face);
            found.sum += face;
        }
        return found;
    }
    while (count > 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(count, faces_chunk));
        bulk_faces(path, source, buffer.data(), chunk, faces);
        int32_t highest = found.highest;
        int64_t sum = 0;
        for (size_t i = 0; i < chunk; ++i) {
            highest = std::max(highest, buffer[i]);
            sum += buffer[i];
        }
        found.highest = highest;
        found.sum += sum;
        count -= static_cast<int64_t>(chunk);
        if (interrupt_pending()) break;  // the caller stops too
    }
    return found;
}
