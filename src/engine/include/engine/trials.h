// The trial loop: make each throw (at random, or the next combination with its echo), tally
// it; and the probabilities of the counts after each run of the loop.
#ifndef TUMBRIL_ENGINE_TRIALS_H
#define TUMBRIL_ENGINE_TRIALS_H

#include "core/destination.h"
#include "core/run_arrays.h"
#include "engine/lane_path.h"
#include "engine/random_source.h"
#include "engine/settings.h"
#include "engine/tables.h"

#include <cstdint>
#include <span>
#include <vector>

// The throws first .. last (both included, numbered from 1 over the whole run) of one run of
// the trial loop; none when last is below first.
struct TrialWindow {
    int32_t first;
    int32_t last;
};

// What one thread of a statistical run counts into besides the run's tables: allocated on
// first use out of the run's budget, all zeros between runs of the trial loop.
struct ThreadScratch {
    RunArray<int32_t> lane_copies;  // each lane's own copy of small tables
    RunArray<int32_t> own_counts;   // the thread's own copy of larger ones
};

// The least work for a thread of its own: about two milliseconds of reals on one core, against
// some 50 microseconds to start and join a thread (10^6 throws of two dice run no faster on
// two threads; 2.2 * 10^6 already take 0.8 of the time).
inline constexpr int64_t default_reals_per_thread = int64_t{1} << 21;

// Whether a statistical run of these settings has work for a second thread in any run of its
// trial loop: only then is it worth asking how many processors there are.
bool worth_more_threads(const RunSettings& settings);

// What every run of the trial loop works on, made once per run of the program.
struct TrialContext {
    const RunSettings& settings;
    RunTables& tables;
    RandomSource& random;  // goes on unbroken across the runs of the loop
    Destination& console;  // the echo of systematic mode
    MemoryBudget& budget;  // the threads' stacks and own tables come out of it
    // Threads a statistical run may use; a run uses no more than its work pays for, a thread
    // for every `reals_per_thread` reals. The results are the same for every number.
    int thread_limit = 1;
    int64_t reals_per_thread = default_reals_per_thread;
    double faces = static_cast<double>(settings.face_count);  // formed once, for the face map
    // Whether the fastest lanes, which count faces less one, may take these faces.
    bool floor_plus_one = face_is_floor_plus_one(faces);
    std::vector<ThreadScratch> scratch = {};                 // one per thread used so far
    BulkPath lanes = best_bulk_path();  // the lanes' implementation for the throws
};

// ---- Systematic mode -----------------------------------------------------------------------

// Turns the throw into combination number `trial_number` (1 = all ones), die 1 fastest.
void next_combination(std::span<int32_t> dice, int32_t face_count, int32_t trial_number);
// Writes the throw's echo line(s): four columns per die, 1000 dice a line.
void echo_combination(Destination& console, std::span<const int32_t> dice);

// ---- Tallies -------------------------------------------------------------------------------

// Records one throw in both count tables.
void tally_throw(Tallies& tallies, std::span<const int32_t> dice);
// The smallest element above zero, or the largest finite double when there is none.
double smallest_positive(std::span<const double> values);
// Both probability tables, each count divided by `trial_count`; returns the smallest sum
// probability above zero (the largest finite double when there is none).
double compute_probabilities(Tallies& tallies, int32_t trial_count);

// ---- The loop ------------------------------------------------------------------------------

// Makes and tallies the throws of the window through the fast paths.
void run_trials(TrialContext& context, TrialWindow window);
// The literal loop the fast paths are tested against: next_combination and echo_combination,
// or random_throw; then tally_throw.
void run_trials_plain(TrialContext& context, TrialWindow window);

#endif
