// The work of a statistical run cut into pieces, which the threads take one after another.
// Internal to the engine.
#ifndef TUMBRIL_ENGINE_PIECES_H
#define TUMBRIL_ENGINE_PIECES_H

#include <atomic>
#include <cstdint>

namespace tumbril::engine {

// The work is cut into more pieces than threads, and each thread takes the next piece when it
// is done with one: a processor that the system gives less time to then holds up no one. A
// piece's counts are the same whichever thread counts them.
//
// Pieces of `units` throws (or dice) of `reals_per_unit` reals each for `threads` threads, a
// few for each thread, each at least a 32nd of a thread's least work, `reals_per_thread`.
int64_t pieces_for(int64_t reals_per_thread, int64_t units, int64_t reals_per_unit, int threads);

// One piece: its number and its bounds [first, last) among the units.
struct Piece {
    int64_t number, first, last;
};
// The next piece of `units` cut into `pieces`, from the counter every thread shares; false
// when none is left, or an interrupt has come.
bool take_piece(std::atomic<int64_t>& next, int64_t pieces, int64_t units, Piece& piece);

}  // namespace tumbril::engine

#endif
