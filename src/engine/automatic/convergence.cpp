// Automatic mode: batches of 10000 throws until no probability moves by more than the
// tolerance.
#include "automatic/convergence.h"
#include "automatic/convergence_seam.h"

#include "core/interrupts.h"
#include "core/line_end.h"
#include "text/layouts.h"
#include "text/render_line.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tumbril::engine {

namespace {

// The largest |a - b| over the table; differences that are not numbers are passed over.
double largest_difference(const core::RunArray<double>& current,
                          const core::RunArray<double>& previous) {
    double largest = 0.0;
    core::in_slices(current.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            double difference = std::fabs(current[i] - previous[i]);
            if (difference > largest) largest = difference;
        }
    });
    return largest;
}

void copy_table(core::RunArray<double>& to, const core::RunArray<double>& from) {
    core::in_slices(from.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) to[i] = from[i];
    });
}

void write_progress_line(core::Destination& console, int32_t iteration, double at_least_error) {
    const text::FieldValue values[] = {text::text_value(">> Iterazione "),
                                       text::integer_value(iteration), text::text_value("Error = "),
                                       text::real_value(at_least_error)};
    text::render_line(console, text::progress_layout, values, false);
    // Someone watching a terminal wants to see each batch announced as it starts.
    if (console.interactive()) console.flush();
}

void write_limit_line(core::Destination& console) {
    static constexpr char line[] =
        " Raggiunto il limite di 2147483647 lanci: le probabilit\xE0 non si sono stabilizzate" TUMBRIL_LINE_END;
    console.append(line, sizeof line - 1);
}

// The next batch: the throws after the last one up to iteration x 10000.
void next_batch(Convergence& state) {
    state.batch.first = state.batch.last + 1;
    state.batch.last = state.iteration * batch_size;
}

// Check 1, or a check outside automatic mode, needs no comparison: outside automatic mode the
// run is settled; the first check goes on at once, with an empty batch. Returns whether that
// decides the check, and the decision in `goes_on`.
bool decided_without_comparing(const RunSettings& settings, Convergence& state, bool& goes_on) {
    goes_on = settings.auto_trials;
    if (!settings.auto_trials) return true;
    ++state.iteration;
    if (state.iteration != 1) return false;
    next_batch(state);
    return true;
}

// A comparing check by its errors: false when settled, or when the next batch would leave 32
// bits (the limit line then says so, before any table moves); otherwise the next batch is set.
bool batch_due(Convergence& state, TableChanges changes, core::Destination& console) {
    if (!(changes.at_least > convergence_tolerance || changes.sums > convergence_tolerance))
        return false;
    if (int64_t{state.iteration} * batch_size > std::numeric_limits<int32_t>::max()) {
        write_limit_line(console);
        return false;
    }
    next_batch(state);
    return true;
}

}  // namespace

TableChanges largest_changes(const Tallies& tallies) {
    return {
        largest_difference(tallies.at_least_probabilities, tallies.previous_at_least_probabilities),
        largest_difference(tallies.sum_probabilities, tallies.previous_sum_probabilities)};
}

bool check_compares(const RunSettings& settings, const Convergence& state) {
    return settings.auto_trials && state.iteration >= 1;
}

Check check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                        core::Destination& console) {
    bool goes_on = false;
    if (decided_without_comparing(settings, state, goes_on))
        return goes_on ? Check::another_batch_due : Check::settled;
    const TableChanges changes = largest_changes(tallies);
    if (!batch_due(state, changes, console)) return Check::settled;
    copy_table(tallies.previous_sum_probabilities, tallies.sum_probabilities);
    copy_table(tallies.previous_at_least_probabilities, tallies.at_least_probabilities);
    write_progress_line(console, state.iteration, changes.at_least);
    return Check::another_batch_due;
}

Check check_convergence(const RunSettings& settings, Convergence& state, Tallies& tallies,
                        core::Destination& console, TableChanges changes) {
    bool goes_on = false;
    if (decided_without_comparing(settings, state, goes_on))
        return goes_on ? Check::another_batch_due : Check::settled;
    if (!batch_due(state, changes, console)) return Check::settled;
    // The tables of this batch become the previous ones, and the next pass overwrites the
    // others whole: the values a copy would leave, without moving one.
    std::swap(tallies.previous_sum_probabilities, tallies.sum_probabilities);
    std::swap(tallies.previous_at_least_probabilities, tallies.at_least_probabilities);
    write_progress_line(console, state.iteration, changes.at_least);
    return Check::another_batch_due;
}

}  // namespace tumbril::engine
