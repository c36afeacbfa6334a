// The pass over the tables after each batch: both tables, a share of each on
// every thread the tables are large enough for, each share in slices through the kernel of
// the run's lane path (lanes/shared/probability_loop.h).
#include "automatic/probability_pass.h"

#include "core/interrupts.h"
#include "core/spin_then_wait.h"
#include "threads/thread_plan.h"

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

// The at-least table's share, from the top down in slices between which it looks at the
// interrupt flag; `above` is the throws whose highest die lies beyond the share.
double at_least_share(const LanePath& path, const int32_t* highest, double* probabilities,
                      const double* previous, double t, Share share, int32_t above) {
    double largest = 0.0;
    for (size_t end = share.last; end > share.first && !core::interrupt_pending();) {
        const size_t begin = end - std::min(core::interrupt_slice, end - share.first);
        largest = std::max(largest, path.kernels.at_least_probabilities(
                                        highest, probabilities, previous, t, begin, end, above));
        end = begin;
    }
    return largest;
}

// The throws counted in a share of the counts by highest die, in 32-bit integers as the
// suffix sums add them; an interrupt cuts it short (the total is then of no use: the run
// ends). Eight sums side by side, so that no addition waits for the one before and the
// compiler makes them one vector addition: a single sum took a processor cycle an entry, as
// long as a third of the share's pass.
int32_t share_total(const int32_t* highest, Share share) {
    constexpr size_t side_by_side = 8;
    uint32_t sums[side_by_side] = {};
    for (size_t begin = share.first; begin < share.last && !core::interrupt_pending();
         begin += core::interrupt_slice) {
        const size_t end = std::min(share.last, begin + core::interrupt_slice);
        size_t k = begin;
        for (; k + side_by_side <= end; k += side_by_side)
            for (size_t j = 0; j < side_by_side; ++j)
                sums[j] += static_cast<uint32_t>(highest[k + j]);
        for (; k < end; ++k) sums[0] += static_cast<uint32_t>(highest[k]);
    }
    uint32_t total = 0;
    for (const uint32_t sum : sums) total += sum;
    return static_cast<int32_t>(total);
}

// The shares' totals of the counts by highest die, each published as soon as its share has
// it: a share's suffix sums start from the throws of the shares above it.
class Totals {
public:
    explicit Totals(int parts) : shares_(static_cast<size_t>(parts)) {}

    void publish(int part, int32_t total) {
        ShareTotal& share = shares_[static_cast<size_t>(part)];
        share.total = total;
        share.published.store(true, std::memory_order_release);
        share.published.notify_all();
    }
    // The throws of the shares above `part`. Every share runs at once on a thread of its own
    // (Workers::run_at_once) and publishes before its sum table's share, so the totals are
    // mostly there when asked for (on 7 threads, bench/probability_pass_bench.cpp, 1 to 5 of
    // 22000 to 44000 were not yet there at the first look): a short wait spins, and only a
    // longer one sleeps (core/spin_then_wait.h).
    int32_t above(int part) const {
        int32_t sum = 0;
        for (size_t later = static_cast<size_t>(part) + 1; later < shares_.size(); ++later) {
            core::spin_then_wait(shares_[later].published,
                                 [](bool published) { return published; });
            sum += shares_[later].total;
        }
        return sum;
    }

private:
    struct ShareTotal {
        int32_t total = 0;
        std::atomic<bool> published{false};
    };
    std::vector<ShareTotal> shares_;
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

// The pass cut among the workers, each share of both tables on a thread of its own, all at
// once, so that the shares can wait for each other's totals: `threads` no more than the
// workers have reserved.
TableChanges pass_on_threads(const Pass& p, core::Workers& workers, int threads) {
    Totals totals(threads);
    std::vector<TableChanges> found(static_cast<size_t>(threads));
    workers.run_at_once(threads, [&](int part) {
        totals.publish(part, share_total(p.highest, share_of(p.faces, part, threads)));
        TableChanges& share = found[static_cast<size_t>(part)];
        share.sums = sums_share(p.path, p.sums, p.sum_probabilities, p.previous_sums, p.t,
                                share_of(p.sum_count, part, threads));
        share.at_least =
            at_least_share(p.path, p.highest, p.at_least_probabilities, p.previous_at_least, p.t,
                           share_of(p.faces, part, threads), totals.above(part));
    });
    TableChanges changes;
    for (const TableChanges& share : found) {
        changes.at_least = std::max(changes.at_least, share.at_least);
        changes.sums = std::max(changes.sums, share.sums);
    }
    return changes;
}

}  // namespace

TableChanges probabilities_with_changes(Tallies& tallies, int32_t trial_count, bool compare,
                                        const LanePath& path, core::Workers& workers,
                                        const ThreadPlan& plan) {
    const HighestDieCounts& highest = tallies.highest_die_counts;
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
        workers.reserve(pass_threads(plan, static_cast<int64_t>(p.faces + p.sum_count)));
    const TableChanges changes =
        threads == 1 ? pass_share(p, 0, 1, 0) : pass_on_threads(p, workers, threads);
    core::check_interrupt();
    return changes;
}

}  // namespace tumbril::engine
