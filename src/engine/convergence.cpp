// The outer loop of the engine: one run of the trial loop, or batches of 10000 throws until no
// probability moves by more than the tolerance.
#include "driver/driver.h"
#include "engine/engine.h"
#include "report/report.h"

#include <cmath>

namespace {

// The largest |a - b| over the table; differences that are not numbers are passed over.
double largest_difference(const double* current, const double* previous, size_t count) {
    double largest = 0.0;
    in_slices(count, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            double difference = std::fabs(current[i] - previous[i]);
            // A comparison with NaN is false, so such an entry leaves the maximum as it is.
            if (difference > largest) largest = difference;
        }
    });
    return largest;
}

// Goes through in_slices so that a long copy still looks at the interrupt flag between slices.
void copy_table(double* to, const double* from, size_t count) {
    in_slices(count, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) to[i] = from[i];
    });
}

void write_progress_line(int32_t iteration, double at_least_error) {
    const FieldValue values[] = {text_value(">> Iterazione "), integer_value(iteration),
                                 text_value("Error = "), real_value(at_least_error)};
    render_line(console_output(), progress_layout, values, false);
    // Someone watching a terminal wants to see each batch announced as it starts.
    if (console_is_terminal()) destination_flush(console_output());
}

void write_limit_line() {
    static constexpr char line[] =
        " Raggiunto il limite di 2147483647 lanci: le probabilit\xE0 non si sono stabilizzate\r\n";
    // The length leaves out the literal's terminating zero.
    destination_append(console_output(), line, sizeof line - 1);
}

}  // namespace

// Counts its own calls in engine.iteration and, when it returns true, has set the window of throws
// for the next run_trials. On false the window stays put, so trial_count still equals the throws
// counted.
bool check_convergence(TrialEngine& engine) {
    RunSettings& settings = *engine.settings;
    if (!settings.auto_trials) return false;
    Tallies& t = engine.tallies;
    size_t faces = static_cast<size_t>(t.face_count);
    ++engine.iteration;
    if (engine.iteration > 1) {
        double sum_error =
            largest_difference(t.sum_probabilities, t.previous_sum_probabilities, t.sum_size);
        double at_least_error = largest_difference(t.at_least_probabilities,
                                                   t.previous_at_least_probabilities, faces);
        // Both tables must be within the tolerance to stop; a change exactly equal to it counts as
        // settled.
        if (!(at_least_error > convergence_tolerance || sum_error > convergence_tolerance))
            return false;
        // Multiplied in 64 bits, so the test itself cannot overflow: iteration 214748 gives
        // 2147480000 and passes, 214749 gives 2147490000 and stops.
        if (int64_t{engine.iteration} * batch_size > INT32_MAX) {
            write_limit_line();
            return false;
        }
        // Must come before trial_count is overwritten: at iteration 2 it goes from 10000 to 20000,
        // and the window is 10001 to 20000.
        engine.first_trial = settings.trial_count + 1;
        settings.trial_count = engine.iteration * batch_size;
        // Copied only after the comparison, as the baseline for the next check.
        copy_table(t.previous_sum_probabilities, t.sum_probabilities, t.sum_size);
        copy_table(t.previous_at_least_probabilities, t.at_least_probabilities, faces);
        write_progress_line(engine.iteration, at_least_error);
        return true;
    }
    // The first check only sets a window, without comparing or writing a progress line.
    engine.first_trial = settings.trial_count + 1;
    settings.trial_count = engine.iteration * batch_size;
    return true;
}

void run_engine(TrialEngine& engine) {
    RunSettings& settings = *engine.settings;
    engine.faces = static_cast<double>(settings.face_count);
    engine.iteration = 0;
    engine.first_trial = 1;
    do {
        run_trials(engine, engine.first_trial, settings.trial_count);
        // Probabilities are recomputed over the total so far, so the last round's smallest sum
        // probability stands.
        engine.smallest_sum_probability = compute_probabilities(engine.tallies, settings.trial_count);
    } while (check_convergence(engine));
}
