// For the tests: the share line's text, without the clock and the console. The program itself
// calls it only within share_line.cpp.
#ifndef TUMBRIL_CORE_SHARE_LINE_SEAM_H
#define TUMBRIL_CORE_SHARE_LINE_SEAM_H

#include "core/share_line.h"

namespace tumbril::core {

// The text for `share` (0 to 1) of the throws done after `elapsed_seconds`: the whole percent
// done, in four columns, and, once some share is done, the time left at the same pace, such
// as "  37% dei lanci, 12 s alla fine", "   5% dei lanci, 3 min 05 s alla fine" or
// "   1% dei lanci, 2 h 05 min alla fine"; fitted to a terminal of `columns` columns (0 when
// it does not tell): at most columns - 1 of them, the time left dropped first, then the
// words, nothing when not even the percent fits.
ShareText share_line_text(double share, double elapsed_seconds, int columns);

}  // namespace tumbril::core

#endif
