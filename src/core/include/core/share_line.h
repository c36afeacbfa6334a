// The share line of a long run at a terminal: the share of the throws done and the time
// left, on one line of standard error that is rewritten in place and erased when the run ends,
// so that the terminal is left as it would be without it. It is fitted to the terminal's width
// at each write and never reaches the last column, so it never wraps; a terminal narrowed
// between two writes reflows it, if it does, from the line's start, where each write leaves
// the cursor, and the next write or the erase clears from there to the end of the screen.
// What that cannot cover is a resize in the moment between the reading of the width and the
// terminal's taking of that one write, which then wraps.
// Only the main thread shows it, between chunks of its own work; the failure path erases it
// before its report. Nothing at all is written when standard error is not a terminal, or
// while the program is not in the terminal's foreground.
#ifndef TUMBRIL_CORE_SHARE_LINE_H
#define TUMBRIL_CORE_SHARE_LINE_H

#include "core/destination.h"
#include "core/interrupt_cadence.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tumbril::core {

// The main thread reads the clock once its own work since the last reading reaches this many
// reals: a few looks at the interrupt flag, a few milliseconds.
inline constexpr int64_t reals_between_clock_reads = 4 * work_between_looks;
// The line shows once the run has lasted this long, and is rewritten at most this often.
inline constexpr std::chrono::milliseconds share_line_delay{1000};
inline constexpr std::chrono::milliseconds share_line_interval{250};

// The text of the line, without the carriage return and the erase around it.
struct ShareText {
    char bytes[64];
    size_t size;
    std::string_view view() const { return {bytes, size}; }
};

// Starts the clock of a run whose share done the main thread will report. The line is on
// only when standard error is a terminal.
void start_share_line();
// Called by the main thread after `reals` reals of its own work since its last call: whether
// the line is due to be (re)written. Cheap; false whenever the line is off.
bool share_line_due(int64_t reals);
// Shows `share` of the throws done, after share_line_due said so, as much of it as the
// terminal's width now allows (and erases the line when none of it does).
void show_share_line(double share);
// Erases the line if it is on the screen and turns it off: at the end of the run, and in the
// failure path before its report, by the failure path's deadline. Only a write of constant
// bytes, whatever the width, so it is safe anywhere.
void end_share_line(QuietDeadline deadline = quiet_deadline_from_now());

}  // namespace tumbril::core

#endif
