// Few throws of many dice: the threads share the dice of each throw, a piece of the sequence
// each, and the pieces' extremes make the throw's.
#include "statistical/dice_across_threads.h"

#include "core/interrupts.h"
#include "core/share_line.h"
#include "core/workers.h"
#include "random/jump_ahead.h"
#include "statistical/pieces.h"
#include "statistical/throw_extremes.h"
#include "threads/thread_plan.h"

#include <atomic>
#include <vector>

namespace tumbril::engine {

namespace {

// The work of a single throw. Threads share only the piece counter and the parts, where each piece
// writes the slot of its own number.
struct DiceWork {
    const LanePath& lane_path;
    RandomSource start;
    int64_t dice;
    double faces;
    int64_t pieces;
    std::atomic<int64_t> next_piece;
    Extremes* parts;  // one per piece
};

void dice_share(DiceWork& w) {
    Piece p{};
    while (take_piece(w.next_piece, w.pieces, w.dice, p)) {
        // Each piece jumps from the throw's start past the dice before it, so its faces don't
        // depend on which thread takes it: a piece with first 1000 skips 1000 draws.
        RandomSource source = jump_ahead(w.start, static_cast<uint64_t>(p.first));
        w.parts[p.number] = faces_extremes(w.lane_path, source, p.last - p.first, w.faces);
    }
}

}  // namespace

void dice_across_threads(const ThrowJob& job, const RunCounts& t, int count, RunThreads& threads) {
    const int32_t dice = job.dice;
    const int64_t throws = job.throws;
    count = threads.workers.reserve(count);
    // Planned from the count that reserve returned, which may differ from the one asked for.
    const int64_t pieces = pieces_for(threads.plan, dice, 1, count);
    std::vector<Extremes> parts(static_cast<size_t>(pieces));
    RandomSource source = job.start;
    for (int64_t i = 0; i < throws; ++i) {
        // Made anew for each throw, so the piece counter restarts at 0; the parts are reused and
        // overwritten.
        DiceWork work{*job.lane_path, source, dice, job.faces, pieces, {0}, parts.data()};
        threads.workers.run(count, [&work](int) { dice_share(work); });
        core::check_interrupt();
        Extremes found;
        for (const Extremes& part : parts) add_extremes(found, part.highest, part.sum);
        ++t.highest.of(found.highest);
        // Entry 0 is the lowest sum, every die showing 1: three dice totalling 10 count in entry
        // 7.
        ++t.sums[static_cast<size_t>(found.sum - dice)];
        // The shares drew from copies, so the source moves past the whole throw here. Only this
        // local source advances; job.start stays as it was.
        source = jump_ahead(source, static_cast<uint64_t>(dice));
        if (core::share_line_due(dice))
            core::show_share_line(static_cast<double>(i + 1) / static_cast<double>(throws));
    }
}

}  // namespace tumbril::engine
