// The trial loop's fast paths. They count each throw once, under its highest die, in
// at_least_counts itself; the at-least counts are the suffix sums of those counts. run_trials
// converts the table to that form before its throws and back after them, so between runs of
// the trial loop the table holds at-least counts as usual.
#ifndef TUMBRIL_FAST_TRIALS_H
#define TUMBRIL_FAST_TRIALS_H

#include "engine/bulk_random.h"
#include "engine/engine.h"

struct Destination;

// At-least counts to counts by highest die (differences of neighbours), in place.
void at_least_to_highest(int32_t* counts, int32_t face_count);
// Counts by highest die to at-least counts (suffix sums), in place.
void highest_to_at_least(int32_t* counts, int32_t face_count);
// tally_throw for a table of counts by highest die: constant time in the face count.
void tally_by_highest(Tallies& tallies, const DiceThrow& dice);

// `throws` random throws through the lanes, counted by highest die; the random source ends as
// after that many random_throw calls. The throw itself is left undefined.
void random_trials_bulk(TrialEngine& engine, int64_t throws, BulkPath path);

// The whole enumeration of systematic mode, throws 1 .. F^N (F^N at most 2147483647), each
// echoed to `out` exactly as echo_combination would and counted by highest die. Leaves the
// throw at the last combination.
void all_combinations(Tallies& tallies, DiceThrow& dice, int32_t face_count, Destination& out);
// How many dice (from die 1) run through all their combinations within one echo block; 0 when
// not even one round of die 1 fits.
int32_t echo_block_inner_dice(int32_t dice, int32_t faces);

// The literal loop: next_combination, echo_combination or random_throw, then tally_throw.
void run_trials_plain(TrialEngine& engine, int32_t first_trial, int32_t trial_count);

#endif
