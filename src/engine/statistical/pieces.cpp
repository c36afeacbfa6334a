// The counter from which the threads take the pieces of the work.
#include "statistical/pieces.h"

#include "core/interrupts.h"

namespace tumbril::engine {

bool take_piece(std::atomic<int64_t>& next, int64_t pieces, int64_t units, Piece& piece) {
    const int64_t number = next.fetch_add(1, std::memory_order_relaxed);
    if (number >= pieces || core::interrupt_pending()) return false;
    piece = {number, units * number / pieces, units * (number + 1) / pieces};
    return true;
}

}  // namespace tumbril::engine
