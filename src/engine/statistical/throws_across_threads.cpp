// A run's throws are cut into contiguous pieces, a few for each thread, and a thread reaches
// the start of each piece it takes by jumping ahead; within a piece the throws go out in
// chunks of contiguous runs of throws, one run per lane (as many lanes as the path has).
// Every throw is made of the same reals as in the single sequence, and integer counts added
// up are the same counts, so the tables are the same for any number of threads. Counts go to
// small copies of their own (per lane, or per thread) that are added up after the throws, or,
// for large tables, straight into the run's tables.
#include "statistical/throws_across_threads.h"

#include "core/interrupts.h"
#include "core/share_line.h"
#include "core/workers.h"
#include "random/jump_ahead.h"
#include "statistical/counting_plan.h"
#include "statistical/pieces.h"
#include "statistical/throw_extremes.h"
#include "threads/thread_plan.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tumbril::engine {

namespace {

// Dice per lane and chunk: a chunk is the work between looks at the interrupt flag
// (lane_steps_between_looks); the jumps to the lanes' starts then cost well under 1%. Throws
// into tables beyond the caches (entries_within_caches, thread_plan.h) wait for memory at every
// count, and take chunks of their own cadence.

struct RangeWork {
    const LanePath& lane_path;
    int64_t lane_chunk;
    RandomSource start;
    int64_t throws;
    int32_t dice;
    double faces;
    int threads;
    int64_t pieces;
    std::atomic<int64_t> next_piece;
    const LaneTally* tallies;  // one per thread
};

// The main thread's estimate of the share of the run's throws done, when `own` of the piece
// in its hands is: the pieces taken, less those still in hand, of which the other threads'
// are taken to be half done. Exact on one thread.
double share_done(const RangeWork& w, double own) {
    const int64_t taken = std::min(w.next_piece.load(std::memory_order_relaxed), w.pieces);
    const double done = static_cast<double>(taken) - 1.0 - (w.threads - 1) / 2.0 + own;
    return std::clamp(done / static_cast<double>(w.pieces), 0.0, 1.0);
}

// The throws of one range, on the calling thread: chunks through the lanes, then the last
// few throws one at a time, each throw's dice still through the lanes when there are many.
// `shown` is the work of the main thread, which shows the share line between its chunks;
// the workers have none.
void throw_range(const LanePath& lane_path, RandomSource source, int64_t throws, int32_t dice,
                 double faces, const LaneTally& tally, int64_t lane_chunk, const RangeWork* shown) {
    const int lane_count = lane_path.lane_count;
    const int64_t range = throws;
    const auto show_progress = [&](int64_t reals) {
        if (shown != nullptr && core::share_line_due(reals))
            core::show_share_line(
                share_done(*shown, 1.0 - static_cast<double>(throws) / static_cast<double>(range)));
    };
    const int64_t most_per_lane = std::max<int64_t>(1, lane_chunk / dice);
    while (throws >= lane_count) {
        const int64_t per_lane = std::min(most_per_lane, throws / lane_count);
        LaneStates lanes = lane_starts(source, static_cast<uint64_t>(per_lane * dice), lane_count);
        lane_throws(lane_path, lanes, per_lane, dice, faces, tally);
        if (core::interrupt_pending()) return;
        source = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        throws -= per_lane * lane_count;
        show_progress(per_lane * lane_count * dice);
    }
    for (; throws > 0; --throws) {
        const Extremes found = faces_extremes(lane_path, source, dice, faces);
        if (core::interrupt_pending()) return;
        count_throw(tally, found, dice);
        show_progress(dice);
    }
}

void throw_share(RangeWork& w, int thread) {
    // Job 0 runs on the calling thread, the main thread.
    const RangeWork* shown = thread == 0 ? &w : nullptr;
    Piece p{};
    while (take_piece(w.next_piece, w.pieces, w.throws, p)) {
        const RandomSource start = jump_ahead(w.start, static_cast<uint64_t>(p.first * w.dice));
        throw_range(w.lane_path, start, p.last - p.first, w.dice, w.faces, w.tallies[thread],
                    w.lane_chunk, shown);
    }
}

}  // namespace

void throws_across_threads(const ThrowJob& job, const RunCounts& t, int count,
                           RunThreads& threads) {
    const int32_t dice = job.dice;
    count = threads.workers.reserve(count);
    Counting c = counting_for(t, dice, count);
    const int ready = prepare_scratch(threads.scratch, threads.budget, count, c);
    if (ready < count) {
        count = ready;
        c = counting_for(t, dice, count);
    }
    std::vector<LaneTally> tallies;
    for (int i = 0; i < count; ++i)
        tallies.push_back(tally_for(c, t, threads.scratch[static_cast<size_t>(i)]));
    const bool beyond_caches = t.highest.size() + t.sums.size() > entries_within_caches;
    const LanePath& lane_path = *job.lane_path;
    RangeWork work{lane_path,
                   beyond_caches ? lane_steps_between_looks_beyond_caches(lane_path)
                                 : lane_steps_between_looks(lane_path),
                   job.start,
                   job.throws,
                   dice,
                   job.faces,
                   count,
                   pieces_for(threads.plan, job.throws, dice, count),
                   {0},
                   tallies.data()};
    threads.workers.run(count, [&work](int thread) { throw_share(work, thread); });
    core::check_interrupt();
    for (const LaneTally& tally : tallies) merge(c, tally, t, lane_path.lane_count);
    if (c.layout == Layout::sums_only) {  // one die: the highest die is the face
        const std::span<int32_t> sums = t.sums;
        core::in_slices(sums.size(), [&](size_t begin, size_t end) {
            std::copy(sums.data() + begin, sums.data() + end, t.highest.span().data() + begin);
        });
    }
}

}  // namespace tumbril::engine
