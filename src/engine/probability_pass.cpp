// The pass over the tables after each run of the trial loop: both tables, a share of each on
// every thread the tables are large enough for, each share in slices through the kernel of
// the run's lane path (lanes/probability_loop.h).
#include "probability_pass.h"

#include "core/interrupts.h"
#include "engine/thread_work.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace tumbril::engine {

namespace {

// Entries [first, last) of a table: a thread's share.
struct Share {
    size_t first, last;
};

Share share_of(size_t size, int part, int parts) {
    return {size * static_cast<size_t>(part) / static_cast<size_t>(parts),
            size * static_cast<size_t>(part + 1) / static_cast<size_t>(parts)};
}

// The sum table's share, in slices between which it looks at the interrupt flag; an
// interrupt ends it early, and the calling thread reports after the pass.
double sums_share(const LanePath& path, const int32_t* counts, double* probabilities,
                  const double* previous, double t, Share share) {
    double largest = 0.0;
    for (size_t begin = share.first; begin < share.last && !core::interrupt_pending();
         begin += core::interrupt_slice) {
        const size_t end = std::min(share.last, begin + core::interrupt_slice);
        largest = std::max(
            largest, path.kernels.probabilities(counts, probabilities, previous, t, begin, end));
    }
    return largest;
}

// At-least counts a block at a time, from the top down: the suffix sums of the counts by
// highest die, added in the same 32-bit integers as highest_to_at_least adds them, and
// started from `above`, the throws whose highest die lies beyond the share.
constexpr size_t at_least_block = 256;

double at_least_share(const LanePath& path, const int32_t* highest, double* probabilities,
                      const double* previous, double t, Share share, int32_t above) {
    double largest = 0.0;
    int32_t block[at_least_block];
    size_t looked = share.last;
    for (size_t end = share.last; end > share.first;) {
        if (looked - end >= core::interrupt_slice) {
            if (core::interrupt_pending()) break;
            looked = end;
        }
        const size_t begin = end - std::min(at_least_block, end - share.first);
        for (size_t k = end; k-- > begin;) block[k - begin] = above += highest[k];
        largest = std::max(
            largest, path.kernels.probabilities(block, probabilities + begin,
                                                previous == nullptr ? nullptr : previous + begin, t,
                                                0, end - begin));
        end = begin;
    }
    return largest;
}

// The throws counted in a share of the counts by highest die; an interrupt cuts it short (the
// total is then of no use: the run ends).
int32_t share_total(const int32_t* highest, Share share) {
    int32_t total = 0;
    for (size_t begin = share.first; begin < share.last && !core::interrupt_pending();
         begin += core::interrupt_slice) {
        const size_t end = std::min(share.last, begin + core::interrupt_slice);
        for (size_t k = begin; k < end; ++k) total += highest[k];
    }
    return total;
}

// The shares' totals of the counts by highest die, published by every share before any share
// goes on: each then knows the throws above it, where its suffix sums start.
struct Totals {
    explicit Totals(int parts) : totals(static_cast<size_t>(parts)) {}
    std::vector<int32_t> totals;
    std::atomic<int> published{0};

    int32_t above(int part, int32_t own) {
        totals[static_cast<size_t>(part)] = own;
        const int parts = static_cast<int>(totals.size());
        if (published.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) published.notify_all();
        for (int seen = published.load(std::memory_order_acquire); seen < parts;
             seen = published.load(std::memory_order_acquire))
            published.wait(seen, std::memory_order_acquire);
        int32_t sum = 0;
        for (size_t later = static_cast<size_t>(part) + 1; later < totals.size(); ++later)
            sum += totals[later];
        return sum;
    }
};

// What the pass reads and writes, and how.
struct Pass {
    const LanePath& path;
    const int32_t* highest;
    size_t faces;
    const int32_t* sums;
    size_t sum_count;
    double* at_least_probabilities;
    const double* previous_at_least;  // null when the pass does not compare
    double* sum_probabilities;
    const double* previous_sums;
    double t;
};

TableChanges pass_share(const Pass& p, int part, int parts, int32_t above) {
    return {at_least_share(p.path, p.highest, p.at_least_probabilities, p.previous_at_least, p.t,
                           share_of(p.faces, part, parts), above),
            sums_share(p.path, p.sums, p.sum_probabilities, p.previous_sums, p.t,
                       share_of(p.sum_count, part, parts))};
}

// The pass cut among the workers, each share of both tables on a thread of its own. Every
// job runs at once on a thread of its own (core/workers.h), so the shares can wait for each
// other's totals.
TableChanges pass_on_threads(const Pass& p, core::Workers& workers, int threads) {
    Totals totals(threads);
    std::vector<TableChanges> found(static_cast<size_t>(threads));
    workers.run(threads, [&](int part) {
        const int32_t own = share_total(p.highest, share_of(p.faces, part, threads));
        found[static_cast<size_t>(part)] = pass_share(p, part, threads, totals.above(part, own));
    });
    TableChanges changes;
    for (const TableChanges& share : found) {
        changes.at_least = std::max(changes.at_least, share.at_least);
        changes.sums = std::max(changes.sums, share.sums);
    }
    return changes;
}

}  // namespace

TableChanges probabilities_with_changes(const HighestDieCounts& highest, Tallies& tallies,
                                        int32_t trial_count, bool compare, const LanePath& path,
                                        core::Workers& workers, const ThreadPlan& plan) {
    const Pass p{path,
                 highest.counts().data(),
                 highest.size(),
                 tallies.sum_counts.data(),
                 tallies.sum_counts.size(),
                 tallies.at_least_probabilities.data(),
                 compare ? tallies.previous_at_least_probabilities.data() : nullptr,
                 tallies.sum_probabilities.data(),
                 compare ? tallies.previous_sum_probabilities.data() : nullptr,
                 static_cast<double>(trial_count)};
    const int threads =
        workers.reserve(threads_for_entries(plan, static_cast<int64_t>(p.faces + p.sum_count)));
    const TableChanges changes =
        threads == 1 ? pass_share(p, 0, 1, 0) : pass_on_threads(p, workers, threads);
    core::check_interrupt();
    return changes;
}

}  // namespace tumbril::engine
