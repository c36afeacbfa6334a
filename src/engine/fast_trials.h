// The trial loop's fast paths, internal to the engine. They count each throw once, under its
// highest die, in at_least_counts itself; the at-least counts are the suffix sums of those
// counts. run_trials converts the table to that form before its throws and back after them,
// so between runs of the trial loop the table holds at-least counts as usual.
#ifndef TUMBRIL_ENGINE_FAST_TRIALS_H
#define TUMBRIL_ENGINE_FAST_TRIALS_H

#include "core/destination.h"
#include "engine/trials.h"
#include "lanes.h"

#include <cstdint>
#include <span>

// At-least counts to counts by highest die (differences of neighbours), in place.
void at_least_to_highest(std::span<int32_t> counts);
// Counts by highest die to at-least counts (suffix sums), in place.
void highest_to_at_least(std::span<int32_t> counts);
// The highest face and the sum of some faces of one throw.
struct Extremes {
    int32_t highest = 0;
    int64_t sum = 0;
};
// The least number of faces worth the lanes.
inline constexpr int64_t lanes_from_faces = 1024;
// The extremes of the next `count` faces of the source, which ends as after `count` single
// steps. Many faces go through the lanes; an interrupt cuts it short.
Extremes faces_extremes(BulkPath path, RandomSource& source, int64_t count, double faces);

// `throws` random throws through the lanes, on up to context.thread_limit threads, counted by
// highest die; the random source ends as after that many random_throw calls, whatever the
// number of threads. The throw itself is left undefined. An interrupt cuts it short; the
// caller then reports.
void random_trials_bulk(TrialContext& context, int64_t throws, BulkPath path);

// The whole enumeration of systematic mode, throws 1 .. F^N (F^N at most 2147483647), each
// echoed to `out` exactly as echo_combination would and counted by highest die. Leaves the
// throw at the last combination.
void all_combinations(Tallies& tallies, std::span<int32_t> dice, int32_t face_count,
                      Destination& out);
// How many dice (from die 1) run through all their combinations within one echo block; 0 when
// not even one round of die 1 fits.
int32_t echo_block_inner_dice(int32_t dice, int32_t faces);

// One step of the odometer of systematic mode (digits 1 .. F, die 1 fastest): dice 0 .. j - 1,
// all at F, go back to 1 and die j goes up by one. Returns j, or the number of dice when
// every die was at F (all are then back at 1).
int32_t odometer_step(std::span<int32_t> dice, int32_t face_count);

#endif
