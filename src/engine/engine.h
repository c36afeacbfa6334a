// Trial engine: the random source, the throws, the tallies and automatic convergence.
#ifndef TUMBRIL_ENGINE_H
#define TUMBRIL_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <utility>

#include "driver/driver.h"

// Runs pass(begin, end) over [0, count) in slices of 2^20 elements, looking at the interrupt
// flag before each: a pass over a table of hundreds of millions of entries takes a second.
template <typename Pass>
void in_slices(size_t count, Pass pass) {
    constexpr size_t slice = size_t{1} << 20;
    for (size_t begin = 0; begin < count; begin += slice) {
        check_interrupt();
        pass(begin, count - begin < slice ? count : begin + slice);
    }
}

// The current throw: faces[i] is die i + 1, each from 1 to the face count once generated.
struct DiceThrow {
    int32_t* faces = nullptr;
    int32_t dice_count = 0;
};

// Count and probability tables. at-least tables hold k = 1 .. F at [k - 1]; sum tables hold
// s = N .. N * F at [s - N].
struct Tallies {
    int32_t dice_count = 0;
    int32_t face_count = 0;
    size_t sum_size = 0;  // N * (F - 1) + 1
    int32_t* at_least_counts = nullptr;
    int32_t* sum_counts = nullptr;
    double* at_least_probabilities = nullptr;
    double* sum_probabilities = nullptr;
    double* previous_at_least_probabilities = nullptr;
    double* previous_sum_probabilities = nullptr;
};

// ---- Random source: the combined multiplicative congruential generator of L'Ecuyer (1988) ----

struct RandomSource {
    int32_t s1 = 2147483562;
    int32_t s2 = 2147483398;
};

// The multiplier of 1 / 2147483563, nine units in the last place below the quotient.
inline constexpr double uniform_scale = 0x1.000000a9ffffep-31;

// Sets the state from two 32-bit words (0 in a word keeps that word's starting state).
void seed(RandomSource& source, uint32_t first, uint32_t second);
// One step: the next real, strictly between 0 and 1.
double next_uniform(RandomSource& source);
// Two steps at once: the same two reals and the same final state as two next_uniform calls.
std::pair<double, double> next_uniform_pair(RandomSource& source);
// The face 1 .. F for a real u, with `faces` = F as a double: floor(u * F + 1), never fused.
int32_t face_from_uniform(double u, double faces);
// Fills every die of the throw from successive reals.
void random_throw(RandomSource& source, DiceThrow& dice, double faces);

// ---- Throws of systematic mode -------------------------------------------------------------

// base to the power exponent in wrapping 32-bit arithmetic (square and multiply).
int32_t integer_power(int32_t base, int32_t exponent);
// Turns the throw into combination number `trial_number` (1 = all ones), die 1 fastest.
void next_combination(DiceThrow& dice, int32_t face_count, int32_t trial_number);
// Writes the throw's echo line(s) to the console.
void echo_combination(const DiceThrow& dice);

// ---- Tallies -------------------------------------------------------------------------------

// Records one throw in both count tables.
void tally_throw(Tallies& tallies, const DiceThrow& dice);
// The smallest element above zero, or the largest finite double when there is none.
double smallest_positive(const double* values, size_t count);
// Both probability tables from the counts and `trial_count`; returns the smallest sum
// probability above zero (the largest finite double when there is none).
double compute_probabilities(Tallies& tallies, int32_t trial_count);

// ---- The engine ----------------------------------------------------------------------------

struct TrialEngine {
    RunSettings* settings = nullptr;
    DiceThrow dice;
    Tallies tallies;
    RandomSource random;
    double faces = 0.0;  // the face count as a double, formed once per run
    int32_t iteration = 0;
    int32_t first_trial = 1;
    double smallest_sum_probability = 0.0;
};

constexpr int32_t batch_size = 10000;
constexpr double convergence_tolerance = 0.00001;

// Makes and tallies the throws first_trial .. trial_count.
void run_trials(TrialEngine& engine, int32_t first_trial, int32_t trial_count);
// After compute_probabilities: true when another run of the trial loop is due (first_trial and
// trial_count are then set); writes the progress line in automatic mode.
bool check_convergence(TrialEngine& engine);
// The whole engine: trial loop, probabilities and checks until finished.
void run_engine(TrialEngine& engine);

#endif
