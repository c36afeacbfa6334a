// The share line: its text, its clock, and the writes that show and erase it.
#include "core/share_line.h"
#include "core/share_line_seam.h"

#include "core/destination.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/ioctl.h>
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

// The shorter forms of the text where the whole does not fit: the share without the time left
// ("  37% dei lanci"), then the percent alone ("  37%", in its four columns).
constexpr size_t percent_columns = 5;
constexpr size_t share_columns = percent_columns + std::string_view(" dei lanci").size();

// The main thread's alone; the failure path reads only the two flags.
LineState line;
std::atomic<bool> line_on{false};
std::atomic<bool> line_shown{false};

// A process in the background must not write over the shell's lines (nor be stopped for it).
bool in_terminal_foreground() { return tcgetpgrp(2) == getpgrp(); }

// The width of the terminal on standard error, read anew at each write (a handler for the
// window's size signal would change the program's signals for nothing more); 0 when it does
// not tell.
int terminal_columns() {
    winsize size{};
    return ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

// Every write leaves the cursor at the start of the line. A terminal that narrows reflows a
// line that no longer fits onto more rows, and keeps the cursor where it was in the line: at
// its start, the first of those rows, so that erasing from there to the end of the screen
// takes all of them; nothing of anyone's is below it, the line being the last thing written.
// Left at the end, the cursor would be on the last of them, and an erase of its row only
// would leave the rest.
//
// The text, the rest of the screen cleared (what is left of a longer text, or of one that a
// narrower terminal now shows on more rows), and back to the start of the line.
void write_line(std::string_view text, QuietDeadline deadline) {
    char bytes[1 + sizeof ShareText::bytes + 4];
    bytes[0] = '\r';
    std::memcpy(bytes + 1, text.data(), text.size());
    std::memcpy(bytes + 1 + text.size(), "\x1b[J\r", 4);
    write_quietly(2, bytes, text.size() + 5, deadline);
}

// The erase, the same whatever the width now, so the failure path needs nothing but the
// write. A blank comes first: from the top left corner of the screen, where the line stands
// when it is the only one on the screen, tmux takes the clear of the rest for a clear of the
// whole screen, which it moves into its scroll-back instead of erasing it.
constexpr char erase_bytes[] = "\r \x1b[J\r";

void erase_line(QuietDeadline deadline) {
    write_quietly(2, erase_bytes, sizeof erase_bytes - 1, deadline);
}

void append(ShareText& text, int written) {
    if (written > 0)
        text.size = std::min(text.size + static_cast<size_t>(written), sizeof text.bytes - 1);
}

// The time left, `left` seconds, after the share: nothing when there is none worth telling.
void append_time_left(ShareText& text, double left) {
    if (!(left >= 0.0 && left < 1e9)) return;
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
}

}  // namespace

ShareText share_line_text(double share, double elapsed_seconds, int columns) {
    ShareText text{};
    const double done = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
    append(text, std::snprintf(text.bytes, sizeof text.bytes, "%4d%% dei lanci",
                               static_cast<int>(done * 100.0)));
    if (done > 0.0) append_time_left(text, elapsed_seconds * (1.0 - done) / done);
    // Nothing goes into the last column: many terminals hold the cursor there until the next
    // character, but some move it to the next row at once, which breaks the line. A terminal
    // that does not tell its width is taken to be of 80 columns, which the whole text fits.
    const size_t room = static_cast<size_t>(columns > 0 ? columns - 1 : 79);
    for (const size_t shorter : {share_columns, percent_columns, size_t{0}})
        if (text.size > room) text.size = shorter;
    return text;
}

void start_share_line() {
    line = LineState{};
    line.start = line.written = Clock::now();
    line_on.store(isatty(2) == 1, std::memory_order_relaxed);
}

bool share_line_due(int64_t reals) {
    if (!line_on.load(std::memory_order_relaxed)) return false;
    line.reals += reals;
    if (line.reals < reals_between_clock_reads) return false;
    line.reals = 0;
    line.now = Clock::now();
    return line.now - line.start >= share_line_delay &&
           line.now - line.written >= share_line_interval;
}

void show_share_line(double share) {
    line.written = line.now;
    if (!in_terminal_foreground()) return;
    const std::chrono::duration<double> elapsed = line.now - line.start;
    const ShareText text = share_line_text(share, elapsed.count(), terminal_columns());
    const QuietDeadline deadline = quiet_deadline_from_now();
    if (text.size == 0) {  // too narrow a terminal for any of it
        if (line_shown.exchange(false, std::memory_order_relaxed)) erase_line(deadline);
        return;
    }
    write_line(text.view(), deadline);
    line_shown.store(true, std::memory_order_relaxed);
}

void end_share_line(QuietDeadline deadline) {
    line_on.store(false, std::memory_order_relaxed);
    if (!line_shown.exchange(false, std::memory_order_relaxed)) return;
    if (in_terminal_foreground()) erase_line(deadline);
}

}  // namespace tumbril::core
