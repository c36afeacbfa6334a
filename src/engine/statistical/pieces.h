// The work of a statistical run cut into pieces, which the threads take one after another.
// Internal to the engine.
#ifndef TUMBRIL_ENGINE_PIECES_H
#define TUMBRIL_ENGINE_PIECES_H

#include <atomic>
#include <cstdint>

namespace tumbril::engine {

// The work is cut into more pieces than threads, and each thread takes the next piece when it
// is done with one: a processor that the system gives less time to then holds up no one. A
// piece's counts are the same whichever thread counts them. How many pieces the work is cut
// into is the thread plan's (pieces_for, threads/thread_plan.h).

// One piece: its number and its bounds [first, last) among the units.
struct Piece {
    int64_t number, first, last;
};
// The next piece of `units` cut into `pieces`, from the counter every thread shares; false
// when none is left, or an interrupt has come.
bool take_piece(std::atomic<int64_t>& next, int64_t pieces, int64_t units, Piece& piece);

}  // namespace tumbril::engine

#endif
