// The progress line: its text, its clock, and the writes that show and erase it.
#include "core/progress_line.h"
#include "core/progress_line_seam.h"

#include "core/destination.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tumbril::core {

namespace {

using Clock = std::chrono::steady_clock;

struct LineState {
    int64_t reals = 0;          // the main thread's reals since it last read the clock
    Clock::time_point start;    // when the run began
    Clock::time_point now;      // the last reading
    Clock::time_point written;  // the last time the line was due
};

// The main thread's alone; the failure path reads only the two flags.
LineState line;
std::atomic<bool> line_on{false};
std::atomic<bool> line_shown{false};

// A process in the background must not write over the shell's lines (nor be stopped for it).
bool in_terminal_foreground() { return tcgetpgrp(2) == getpgrp(); }

// Back to the start of the line, the text, and the rest of the line cleared; an empty text
// erases the line.
void write_line(std::string_view text, QuietDeadline deadline) {
    char bytes[1 + sizeof ProgressText::bytes + 3];
    bytes[0] = '\r';
    std::memcpy(bytes + 1, text.data(), text.size());
    std::memcpy(bytes + 1 + text.size(), "\x1b[K", 3);
    write_quietly(2, bytes, text.size() + 4, deadline);
}

void append(ProgressText& text, int written) {
    if (written > 0)
        text.size = std::min(text.size + static_cast<size_t>(written), sizeof text.bytes - 1);
}

}  // namespace

ProgressText progress_line_text(double share, double elapsed_seconds) {
    ProgressText text{};
    const double done = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
    append(text, std::snprintf(text.bytes, sizeof text.bytes, "%4d%% dei lanci",
                               static_cast<int>(done * 100.0)));
    if (done <= 0.0) return text;  // no pace yet to tell the time left by
    const double left = elapsed_seconds * (1.0 - done) / done;
    if (!(left >= 0.0 && left < 1e9)) return text;
    const long long seconds = static_cast<long long>(std::ceil(left));
    char* at = text.bytes + text.size;
    const size_t room = sizeof text.bytes - text.size;
    if (seconds < 60)
        append(text, std::snprintf(at, room, ", %lld s alla fine", seconds));
    else if (seconds < 3600)
        append(text, std::snprintf(at, room, ", %lld min %02lld s alla fine", seconds / 60,
                                   seconds % 60));
    else
        append(text, std::snprintf(at, room, ", %lld h %02lld min alla fine", seconds / 3600,
                                   seconds % 3600 / 60));
    return text;
}

void start_progress_line() {
    line = LineState{};
    line.start = line.written = Clock::now();
    line_on.store(isatty(2) == 1, std::memory_order_relaxed);
}

bool progress_line_due(int64_t reals) {
    if (!line_on.load(std::memory_order_relaxed)) return false;
    line.reals += reals;
    if (line.reals < reals_between_clock_reads) return false;
    line.reals = 0;
    line.now = Clock::now();
    return line.now - line.start >= progress_line_delay &&
           line.now - line.written >= progress_line_interval;
}

void show_progress_line(double share) {
    line.written = line.now;
    if (!in_terminal_foreground()) return;
    const std::chrono::duration<double> elapsed = line.now - line.start;
    write_line(progress_line_text(share, elapsed.count()).view(), quiet_deadline_from_now());
    line_shown.store(true, std::memory_order_relaxed);
}

void end_progress_line(QuietDeadline deadline) {
    line_on.store(false, std::memory_order_relaxed);
    if (!line_shown.exchange(false, std::memory_order_relaxed)) return;
    if (in_terminal_foreground()) write_line("", deadline);
}

}  // namespace tumbril::core
