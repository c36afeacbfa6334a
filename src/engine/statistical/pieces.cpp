// Pieces of the work, and the counter from which the threads take them.
#include "statistical/pieces.h"

#include "core/interrupts.h"
#include "threads/thread_work.h"

#include <algorithm>

namespace tumbril::engine {

int64_t pieces_for(int64_t reals_per_thread, int64_t units, int64_t reals_per_unit, int threads) {
    if (threads == 1) return 1;
    const int64_t least = std::max<int64_t>(1, reals_per_thread / pieces_per_thread);
    const int64_t most = std::max<int64_t>(threads, units * reals_per_unit / least);
    return std::min({threads * pieces_per_thread, units, most});
}

bool take_piece(std::atomic<int64_t>& next, int64_t pieces, int64_t units, Piece& piece) {
    const int64_t number = next.fetch_add(1, std::memory_order_relaxed);
    if (number >= pieces || core::interrupt_pending()) return false;
    piece = {number, units * number / pieces, units * (number + 1) / pieces};
    return true;
}

}  // namespace tumbril::engine
