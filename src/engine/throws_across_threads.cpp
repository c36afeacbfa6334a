// A run's throws are cut into contiguous pieces, a few for each thread, and a thread reaches
// the start of each piece it takes by jumping ahead; within a piece the throws go out in
// chunks of contiguous runs of throws, one run per lane (as many lanes as the path has).
// Every throw is made of the same reals as in the single sequence, and integer counts added
// up are the same counts, so the tables are the same for any number of threads. Counts go to
// small copies of their own (per lane, or per thread) that are added up after the throws, or,
// for large tables, straight into the run's tables.
#include "throws_across_threads.h"

#include "core/interrupts.h"
#include "core/workers.h"
#include "counting_plan.h"
#include "engine/jump_ahead.h"
#include "pieces.h"
#include "throw_extremes.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tumbril::engine {

namespace {

// Dice per lane and chunk: a chunk is the work between looks at the interrupt flag
// (lane_steps_between_looks); the jumps to the lanes' starts then cost well under 1%. Throws
// into tables beyond the caches wait for memory at every count, and take chunks of their own
// cadence.
constexpr size_t entries_within_caches = size_t{1} << 18;

// The throws of one range, on the calling thread: chunks through the lanes, then the last
// few throws one at a time, each throw's dice still through the lanes when there are many.
void throw_range(BulkPath path, RandomSource source, int64_t throws, int32_t dice, double faces,
                 const LaneTally& tally, int64_t lane_chunk) {
    const int lane_count = lanes_of(path);
    const int64_t most_per_lane = std::max<int64_t>(1, lane_chunk / dice);
    while (throws >= lane_count) {
        const int64_t per_lane = std::min(most_per_lane, throws / lane_count);
        LaneStates lanes = lane_starts(source, static_cast<uint64_t>(per_lane * dice), lane_count);
        lane_throws(path, lanes, per_lane, dice, faces, tally);
        if (core::interrupt_pending()) return;
        source = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        throws -= per_lane * lane_count;
    }
    for (; throws > 0; --throws) {
        const Extremes found = faces_extremes(path, source, dice, faces);
        if (core::interrupt_pending()) return;
        count_throw(tally, found, dice);
    }
}

struct RangeWork {
    BulkPath path;
    int64_t lane_chunk;
    RandomSource start;
    int64_t throws;
    int32_t dice;
    double faces;
    int64_t pieces;
    std::atomic<int64_t> next_piece;
    const LaneTally* tallies;  // one per thread
};

void throw_share(void* argument, int thread) {
    RangeWork& w = *static_cast<RangeWork*>(argument);
    Piece p{};
    while (take_piece(w.next_piece, w.pieces, w.throws, p)) {
        const RandomSource start = jump_ahead(w.start, static_cast<uint64_t>(p.first * w.dice));
        throw_range(w.path, start, p.last - p.first, w.dice, w.faces, w.tallies[thread],
                    w.lane_chunk);
    }
}

}  // namespace

void throws_across_threads(TrialContext& context, const RunCounts& t, int64_t throws,
                           int32_t dice, int threads, BulkPath path) {
    Counting c = counting_for(t, dice, threads);
    const int ready = prepare_scratch(context.scratch, context.budget, threads, c);
    if (ready < threads) {
        threads = ready;
        c = counting_for(t, dice, threads);
    }
    std::vector<LaneTally> tallies;
    for (int i = 0; i < threads; ++i)
        tallies.push_back(tally_for(c, t, context.scratch[static_cast<size_t>(i)]));
    const bool beyond_caches =
        t.highest.size() + t.sums.size() > entries_within_caches;
    RangeWork work{path,
                   beyond_caches ? lane_steps_between_looks_beyond_caches(path)
                                 : lane_steps_between_looks(path),
                   context.random,
                   throws,
                   dice,
                   context.faces,
                   pieces_for(context.reals_per_thread, throws, dice, threads),
                   {0},
                   tallies.data()};
    core::run_jobs(threads, throw_share, &work, context.budget, context.job_stack);
    core::check_interrupt();
    for (const LaneTally& tally : tallies) merge(c, tally, t, lanes_of(path));
    if (c.layout == Layout::sums_only) {  // one die: the highest die is the face
        const std::span<int32_t> sums = t.sums;
        core::in_slices(sums.size(), [&](size_t begin, size_t end) {
            std::copy(sums.begin() + begin, sums.begin() + end, t.highest.data() + begin);
        });
    }
}

}  // namespace tumbril::engine
