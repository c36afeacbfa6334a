// Statistical mode through the lanes and across threads.
//
// A run's throws are cut into contiguous pieces, a few for each thread, and a thread reaches
// the start of each piece it takes by jumping ahead; within a piece the throws go out in
// chunks of contiguous runs of throws, one run per lane (as many lanes as the path has).
// Every throw is made of the same reals as in the single sequence, and integer counts added
// up are the same counts, so the tables are the same for any number of threads. A run of few throws of many dice cuts each
// throw's dice into pieces instead. Counts go to small copies of their own (per lane, or per
// thread) that are added up after the throws, or, for large tables, straight into the run's
// tables.
#include "core/interrupts.h"
#include "core/workers.h"
#include "fast_trials.h"

#include <algorithm>
#include <atomic>

namespace {

// Dice per lane and chunk: lane_steps_between_checks, about a millisecond between looks at
// the interrupt flag; the jumps to the lanes' starts then cost well under 1%. Throws into
// tables beyond the caches wait for memory at every count: 4096.
constexpr int64_t dice_per_lane_chunk_beyond_caches = 4096;
constexpr size_t entries_within_caches = size_t{1} << 18;

// Small tables get one copy per lane: consecutive increments of one entry would otherwise
// wait for each other's stores (2d6 has 11 sums). bench/throws_bench.cpp measures the limit.
// A limit of 1024 (own copies for 1d1000 as well) made no difference.
constexpr int32_t lane_copy_limit = 256;
constexpr size_t lane_copies_size = 2 * most_lanes * lane_copy_limit;
// The table by (highest die, sum) may take the room of both: 10d6 has 6 x 51 entries.
constexpr int64_t joint_table_limit = 2 * lane_copy_limit;
// Larger tables get one copy per thread up to this many entries (1 MiB); beyond it, threads
// count into the run's tables with atomic increments.
constexpr int64_t own_copy_limit = int64_t{1} << 18;

// Starting and joining a thread costs about as much as this many reals on one core.
constexpr int64_t thread_start_reals = int64_t{1} << 16;

// How a run counts its throws. One die: its face is both the highest die and the sum, so only
// the sums are counted and the highest-die counts are a copy of them. Few faces and sums: one
// table by (highest die, sum), split into both tables at the end. Otherwise both tables.
enum class Layout { sums_only, joint, both };
// Where one thread counts one table.
enum class Where { lane_copies, own_copy, in_place, shared };

struct Counting {
    Layout layout;
    int table_count;
    Where where[2];
    int64_t size[2];  // entries of each table (a lane's copy, for lane copies)
};

Where where_for(int64_t size, int threads) {
    if (size <= lane_copy_limit) return Where::lane_copies;
    if (threads == 1) return Where::in_place;
    return size <= own_copy_limit ? Where::own_copy : Where::shared;
}

Counting counting_for(const Tallies& t, int32_t dice, int threads) {
    const auto faces = static_cast<int64_t>(t.at_least_counts.size());
    const auto sums = static_cast<int64_t>(t.sum_counts.size());
    if (dice == 1) return {Layout::sums_only, 1, {where_for(sums, threads)}, {sums}};
    if (faces * sums <= joint_table_limit)
        return {Layout::joint, 1, {Where::lane_copies}, {faces * sums}};
    return {Layout::both, 2, {where_for(faces, threads), where_for(sums, threads)}, {faces, sums}};
}

int64_t own_copy_entries(const Counting& c) {
    int64_t entries = 0;
    for (int i = 0; i < c.table_count; ++i)
        if (c.where[i] == Where::own_copy) entries += c.size[i];
    return entries;
}

bool uses_lane_copies(const Counting& c) {
    for (int i = 0; i < c.table_count; ++i)
        if (c.where[i] == Where::lane_copies) return true;
    return false;
}

// The run's table a counted table belongs to (none for the joint table, split in two).
int32_t* home_of(const Counting& c, int i, Tallies& t) {
    if (c.layout == Layout::sums_only || (c.layout == Layout::both && i == 1))
        return t.sum_counts.data();
    return c.layout == Layout::both ? t.at_least_counts.data() : nullptr;
}

// The tables one thread counts into.
LaneTally tally_for(const Counting& c, Tallies& t, ThreadScratch& scratch) {
    LaneTally tally;
    int64_t own_offset = 0;
    for (int i = 0; i < c.table_count; ++i) {
        CountTable& table = i == 0 ? tally.first : tally.second;
        switch (c.layout) {
        case Layout::sums_only: table.highest_weight = 0, table.sum_weight = 1; break;
        case Layout::joint:
            table.highest_weight = static_cast<int32_t>(t.sum_counts.size()), table.sum_weight = 1;
            break;
        case Layout::both:
            table.highest_weight = i == 0 ? 1 : 0, table.sum_weight = i == 0 ? 0 : 1;
            break;
        }
        switch (c.where[i]) {
        case Where::lane_copies:
            table.counts = scratch.lane_copies.data() + i * most_lanes * lane_copy_limit;
            table.lane_stride = static_cast<int32_t>(c.size[i]);
            break;
        case Where::own_copy:
            table.counts = scratch.own_counts.data() + own_offset;
            own_offset += c.size[i];
            break;
        case Where::in_place: table.counts = home_of(c, i, t); break;
        case Where::shared:
            table.counts = home_of(c, i, t);
            table.shared = true;
            break;
        }
    }
    return tally;
}

// Adds `count` entries of a thread's copy into the run's table and clears them.
void add_and_clear(int32_t* into, int32_t* copy, size_t count) {
    in_slices(count, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) into[i] += copy[i];
        std::fill(copy + begin, copy + end, 0);
    });
}

// A thread's counts into the run's tables; its copies are all zeros again afterwards.
void merge(const Counting& c, const LaneTally& tally, Tallies& t, int lane_count) {
    const size_t faces = t.at_least_counts.size(), sums = t.sum_counts.size();
    for (int i = 0; i < c.table_count; ++i) {
        const CountTable& table = i == 0 ? tally.first : tally.second;
        const auto size = static_cast<size_t>(c.size[i]);
        if (c.where[i] == Where::own_copy) add_and_clear(home_of(c, i, t), table.counts, size);
        if (c.where[i] != Where::lane_copies) continue;
        for (int lane = 0; lane < lane_count; ++lane) {
            int32_t* copy = table.counts + lane * size;
            if (c.layout != Layout::joint) {
                add_and_clear(home_of(c, i, t), copy, size);
                continue;
            }
            for (size_t h = 0; h < faces; ++h) {
                for (size_t s = 0; s < sums; ++s) {
                    t.at_least_counts[h] += copy[h * sums + s];
                    t.sum_counts[s] += copy[h * sums + s];
                }
            }
            std::fill(copy, copy + size, 0);
        }
    }
}

// One throw of lane 0 into every table of the tally.
void count_throw(const LaneTally& tally, const Extremes& throw_found, int32_t dice) {
    for (const CountTable* table : {&tally.first, &tally.second}) {
        if (table->counts == nullptr) continue;
        count_one(*table, int64_t{throw_found.highest - 1} * table->highest_weight +
                              (throw_found.sum - dice) * table->sum_weight);
    }
}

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
        if (interrupt_pending()) return;
        source = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        throws -= per_lane * lane_count;
    }
    for (; throws > 0; --throws) {
        const Extremes found = faces_extremes(path, source, dice, faces);
        if (interrupt_pending()) return;
        count_throw(tally, found, dice);
    }
}

// Threads worth starting for `reals` reals.
int threads_for(const TrialContext& context, int64_t reals) {
    const int64_t least = std::max<int64_t>(1, context.reals_per_thread);
    return static_cast<int>(std::clamp<int64_t>(reals / least, 1, std::max(1, context.thread_limit)));
}

// The scratch of threads 0 .. wanted - 1, allocated where missing; returns how many threads
// have what they need. A thread whose scratch the budget cannot hold is a thread less. Thread 0
// always runs: where even its lane copies do not fit (64 KiB), it takes them beyond the budget,
// as the tables of any run that fits have always had them, and counts without copies of its
// own.
int prepare_scratch(TrialContext& context, int wanted, const Counting& c) {
    if (context.scratch.size() < static_cast<size_t>(wanted)) context.scratch.resize(wanted);
    const int64_t own = own_copy_entries(c);
    for (int i = 0; i < wanted; ++i) {
        ThreadScratch& s = context.scratch[static_cast<size_t>(i)];
        const bool needs_lane_copies = uses_lane_copies(c) && s.lane_copies.size() == 0;
        const bool needs_own = own > 0 && s.own_counts.size() < static_cast<size_t>(own);
        const uint64_t bytes = (needs_lane_copies ? lane_copies_size * 4 : 0) +
                               (needs_own ? static_cast<uint64_t>(own) * 4 : 0);
        if (!memory_within_reach(context.budget, bytes)) {
            if (i > 0) return i;
            if (needs_lane_copies) {
                MemoryBudget beyond = unlimited_memory_budget();
                s.lane_copies = allocate_run_array<int32_t>(beyond, lane_copies_size);
            }
            return 1;
        }
        if (needs_lane_copies)
            s.lane_copies = allocate_run_array<int32_t>(context.budget, lane_copies_size);
        if (needs_own)
            s.own_counts = allocate_run_array<int32_t>(context.budget, static_cast<uint64_t>(own));
    }
    return wanted;
}

// ---- Threads over the throws ---------------------------------------------------------------

// The work is cut into more pieces than threads, and each thread takes the next piece when it
// is done with one: a processor that the system gives less time to then holds up no one. A
// piece's counts are the same whichever thread counts them. Jumps ahead cost about a
// microsecond, so pieces can be small: 32 a thread end 10^9 throws of 2d6 on 15 processors
// 4% sooner than 8 did, and 64 no sooner than 32.
constexpr int64_t pieces_per_thread = 32;

// Pieces of `units` throws (or dice) of `reals_per_unit` reals each, an eighth of a thread's
// least work at least.
int64_t pieces_for(const TrialContext& context, int64_t units, int64_t reals_per_unit,
                   int threads) {
    if (threads == 1) return 1;
    const int64_t least = std::max<int64_t>(1, context.reals_per_thread / pieces_per_thread);
    const int64_t most = std::max<int64_t>(threads, units * reals_per_unit / least);
    return std::min({threads * pieces_per_thread, units, most});
}

// The next piece of `units` cut into `pieces`: its number and its bounds [first, last); false
// when none is left, or an interrupt has come.
struct Piece {
    int64_t number, first, last;
};
bool take_piece(std::atomic<int64_t>& next, int64_t pieces, int64_t units, Piece& piece) {
    const int64_t number = next.fetch_add(1, std::memory_order_relaxed);
    if (number >= pieces || interrupt_pending()) return false;
    piece = {number, units * number / pieces, units * (number + 1) / pieces};
    return true;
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

void throws_across_threads(TrialContext& context, int64_t throws, int32_t dice, int threads,
                           BulkPath path) {
    Tallies& t = context.tables.tallies;
    Counting c = counting_for(t, dice, threads);
    const int ready = prepare_scratch(context, threads, c);
    if (ready < threads) {
        threads = ready;
        c = counting_for(t, dice, threads);
    }
    std::vector<LaneTally> tallies;
    for (int i = 0; i < threads; ++i)
        tallies.push_back(tally_for(c, t, context.scratch[static_cast<size_t>(i)]));
    const bool beyond_caches =
        t.at_least_counts.size() + t.sum_counts.size() > entries_within_caches;
    RangeWork work{path,
                   beyond_caches ? dice_per_lane_chunk_beyond_caches
                                 : lane_steps_between_checks(path),
                   context.random,
                   throws,
                   dice,
                   context.faces,
                   pieces_for(context, throws, dice, threads),
                   {0},
                   tallies.data()};
    run_jobs(threads, throw_share, &work, context.budget);
    check_interrupt();
    for (const LaneTally& tally : tallies) merge(c, tally, t, lanes_of(path));
    if (c.layout == Layout::sums_only) {  // one die: the highest die is the face
        const std::span<int32_t> sums = t.sum_counts.span();
        in_slices(sums.size(), [&](size_t begin, size_t end) {
            std::copy(sums.begin() + begin, sums.begin() + end, t.at_least_counts.data() + begin);
        });
    }
}

// ---- Threads over the dice of one throw ----------------------------------------------------

struct DiceWork {
    BulkPath path;
    RandomSource start;
    int64_t dice;
    double faces;
    int64_t pieces;
    std::atomic<int64_t> next_piece;
    Extremes* parts;  // one per piece
};

void dice_share(void* argument, int) {
    DiceWork& w = *static_cast<DiceWork*>(argument);
    Piece p{};
    while (take_piece(w.next_piece, w.pieces, w.dice, p)) {
        RandomSource source = jump_ahead(w.start, static_cast<uint64_t>(p.first));
        w.parts[p.number] = faces_extremes(w.path, source, p.last - p.first, w.faces);
    }
}

void dice_across_threads(TrialContext& context, int64_t throws, int32_t dice, int threads,
                         BulkPath path) {
    Tallies& t = context.tables.tallies;
    const int64_t pieces = pieces_for(context, dice, 1, threads);
    std::vector<Extremes> parts(static_cast<size_t>(pieces));
    RandomSource source = context.random;
    for (int64_t i = 0; i < throws; ++i) {
        DiceWork work{path, source, dice, context.faces, pieces, {0}, parts.data()};
        run_jobs(threads, dice_share, &work, context.budget);
        check_interrupt();
        Extremes found;
        for (const Extremes& part : parts) {
            found.highest = std::max(found.highest, part.highest);
            found.sum += part.sum;
        }
        ++t.at_least_counts[static_cast<size_t>(found.highest - 1)];
        ++t.sum_counts[static_cast<size_t>(found.sum - dice)];
        source = jump_ahead(source, static_cast<uint64_t>(dice));
    }
}

}  // namespace

bool worth_more_threads(const RunSettings& settings) {
    if (settings.mode != Mode::statistical) return false;
    const int64_t throws = settings.auto_trials ? batch_size : settings.trial_count;
    return throws * int64_t{settings.dice_count} >= 2 * default_reals_per_thread;
}

void random_trials_bulk(TrialContext& context, int64_t throws, BulkPath path) {
    if (!context.floor_plus_one) path = BulkPath::portable;  // a face the AVX2 lanes would miss
    Tallies& t = context.tables.tallies;
    const auto dice = static_cast<int32_t>(context.tables.dice.faces.size());
    if (dice == 0) {  // no reals are drawn; every throw has the sum 0
        t.sum_counts[0] += static_cast<int32_t>(throws);
        return;
    }
    const RandomSource start = context.random;
    const int over_throws = threads_for(context, throws * dice);
    // Few throws of many dice: a thread for each part of every throw keeps them all busy,
    // where a thread for each throw would leave some idle. Both are weighed in reals on the
    // busiest thread, threads started once for the run or once for every throw.
    const int over_dice = threads_for(context, dice);
    const int64_t cost_over_throws =
        (throws + over_throws - 1) / over_throws * dice + over_throws * thread_start_reals;
    const int64_t cost_over_dice =
        throws * ((dice + over_dice - 1) / over_dice + over_dice * thread_start_reals);
    if (over_dice > 1 && cost_over_dice < cost_over_throws)
        dice_across_threads(context, throws, dice, over_dice, path);
    else
        throws_across_threads(context, throws, dice, over_throws, path);
    context.random = jump_ahead(start, static_cast<uint64_t>(throws * dice));
}
