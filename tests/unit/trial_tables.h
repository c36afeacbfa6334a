// A trial engine with tables of its own, and the lanes' paths, for tests and benchmarks.
#ifndef TUMBRIL_TEST_TRIAL_TABLES_H
#define TUMBRIL_TEST_TRIAL_TABLES_H

#include "driver/driver.h"
#include "engine/bulk_random.h"
#include "engine/engine.h"

#include <memory>
#include <vector>

// Owns the settings, dice and tables that a trial engine reaches through raw pointers, so the
// engine can run without the driver's setup. The vectors are sized before their addresses are
// taken; resizing one later would leave the engine with a dangling pointer.
struct OwnedEngine {
    RunSettings settings;
    std::vector<int32_t> faces, at_least_counts, sum_counts;
    std::vector<double> probabilities[4];
    TrialEngine engine;

    // Statistical (mode 0) or systematic (mode 1) tables for N dice with F faces, all zero.
    OwnedEngine(int32_t mode, int32_t dice, int32_t face_count, RandomSource source = {}) {
        settings.mode = mode;
        settings.dice_count = dice;
        settings.face_count = face_count;
        // One entry per possible sum: 2 dice with 6 faces give 2 * 5 + 1 = 11, for sums 2 to 12.
        // Widening first keeps the product out of 32 bits.
        const size_t sums = static_cast<size_t>(dice) * static_cast<size_t>(face_count - 1) + 1;
        faces.assign(static_cast<size_t>(dice) + 1, 0);
        at_least_counts.assign(static_cast<size_t>(face_count), 0);
        sum_counts.assign(sums, 0);
        // Tables 0 and 1 have one entry per face, 2 and 3 one per sum.
        for (int i = 0; i < 4; ++i) probabilities[i].assign(i < 2 ? face_count : sums, 0.0);
        engine.settings = &settings;
        engine.dice = {faces.data(), dice};
        engine.tallies = {dice,
                          face_count,
                          sums,
                          at_least_counts.data(),
                          sum_counts.data(),
                          probabilities[0].data(),
                          probabilities[2].data(),
                          probabilities[1].data(),
                          probabilities[3].data()};
        engine.random = source;
        engine.faces = static_cast<double>(face_count);
    }
    // A copy's engine would still point into the original's settings and tables.
    OwnedEngine(const OwnedEngine&) = delete;
    OwnedEngine& operator=(const OwnedEngine&) = delete;
};

// The lanes' implementations this processor runs.
inline std::vector<BulkPath> available_paths() {
    std::vector<BulkPath> paths;
    for (BulkPath path : {BulkPath::portable, BulkPath::avx2})
        if (bulk_path_available(path)) paths.push_back(path);
    return paths;
}

#endif
