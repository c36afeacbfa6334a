// Statistical mode through the lanes: the throws of a run go out in chunks of 16 runs of
// contiguous throws, one run per lane, and the few throws left over take the single step.
#include "core/interrupts.h"
#include "fast_trials.h"

#include <algorithm>

namespace {

// Dice per lane and chunk: a chunk is about 2^20 reals, about a millisecond, between looks
// at the interrupt flag; the jumps to the lanes' starts then cost well under 1%.
constexpr int64_t dice_per_lane_chunk = 65536;

// Small tables get one copy per lane: consecutive increments of one entry would otherwise
// wait for each other's stores (2d6 has 11 sums). bench/throws_bench.cpp measures the limit.
// A limit of 1024 (own copies for 1d1000 as well) made no difference.
constexpr int32_t private_table_limit = 256;
constexpr size_t scratch_size = 2 * lane_count * private_table_limit;
// The table by (highest die, sum) may take the room of both: 10d6 has 6 x 51 entries.
constexpr int32_t joint_table_limit = 2 * private_table_limit;

// How a run counts its throws. One die: its face is both the highest die and the sum, so only
// the sums are counted and the highest-die counts are a copy of them. Few faces and sums: one
// table by (highest die, sum), split into both tables at the end. Otherwise both tables.
enum class Layout { sums_only, joint, both };

struct TallyPlan {
    Layout layout;
    LaneTally tally;
};

CountTable table_for(int32_t* shared, int32_t* copies, int32_t size, int32_t highest_weight,
                     int32_t sum_weight) {
    const bool own = size <= private_table_limit;
    return {own ? copies : shared, highest_weight, sum_weight, own ? size : 0};
}

TallyPlan plan_tally(Tallies& t, int32_t dice, int32_t* scratch) {
    const auto faces = static_cast<int32_t>(t.at_least_counts.size());
    const auto sums = static_cast<int32_t>(t.sum_counts.size());
    int32_t* const first_copies = scratch;
    int32_t* const second_copies = scratch + lane_count * private_table_limit;
    if (dice == 1)
        return {Layout::sums_only, {table_for(t.sum_counts.data(), first_copies, sums, 0, 1), {}}};
    if (int64_t{faces} * sums <= joint_table_limit)
        return {Layout::joint, {{scratch, sums, 1, faces * sums}, {}}};
    return {Layout::both, {table_for(t.at_least_counts.data(), first_copies, faces, 1, 0),
                           table_for(t.sum_counts.data(), second_copies, sums, 0, 1)}};
}

// Adds the lanes' copies of a table into it and clears them.
void merge_copies(const CountTable& table, const RunArray<int32_t>& into) {
    if (table.lane_stride == 0) return;  // counted in place
    const size_t size = into.size();
    for (int lane = 0; lane < lane_count; ++lane) {
        int32_t* copy = table.counts + lane * size;
        for (size_t i = 0; i < size; ++i) into[i] += copy[i];
        std::fill(copy, copy + size, 0);
    }
}

void finish_tally(const TallyPlan& plan, Tallies& t) {
    const size_t faces = t.at_least_counts.size(), sums = t.sum_counts.size();
    switch (plan.layout) {
    case Layout::sums_only:
        merge_copies(plan.tally.first, t.sum_counts);
        std::copy(t.sum_counts.data(), t.sum_counts.data() + sums, t.at_least_counts.data());
        break;
    case Layout::joint:
        for (int lane = 0; lane < lane_count; ++lane) {
            int32_t* copy = plan.tally.first.counts + lane * faces * sums;
            for (size_t h = 0; h < faces; ++h) {
                for (size_t s = 0; s < sums; ++s) {
                    t.at_least_counts[h] += copy[h * sums + s];
                    t.sum_counts[s] += copy[h * sums + s];
                }
            }
            std::fill(copy, copy + faces * sums, 0);
        }
        break;
    case Layout::both:
        merge_copies(plan.tally.first, t.at_least_counts);
        merge_copies(plan.tally.second, t.sum_counts);
        break;
    }
}

}  // namespace

void random_trials_bulk(TrialContext& context, int64_t throws, BulkPath path) {
    Tallies& t = context.tables.tallies;
    const std::span<int32_t> dice = context.tables.dice.faces.span();
    if (dice.empty()) {  // no reals are drawn; every throw has the sum 0
        t.sum_counts[0] += static_cast<int32_t>(throws);
        return;
    }
    if (context.lane_scratch.size() == 0)
        context.lane_scratch = allocate_run_array<int32_t>(context.budget, scratch_size);
    const auto dice_count = static_cast<int32_t>(dice.size());
    const TallyPlan plan = plan_tally(t, dice_count, context.lane_scratch.data());
    const int64_t most_per_lane = std::max<int64_t>(1, dice_per_lane_chunk / dice_count);
    while (throws >= lane_count) {
        const int64_t per_lane = std::min(most_per_lane, throws / lane_count);
        LaneStates lanes = lane_starts(context.random, static_cast<uint64_t>(per_lane * dice_count));
        lane_throws(path, lanes, per_lane, dice_count, context.faces, plan.tally);
        context.random = lane_state(lanes, lane_count - 1);  // the last lane ends the chunk
        throws -= per_lane * lane_count;
        check_interrupt();
    }
    finish_tally(plan, t);
    for (; throws > 0; --throws) {
        random_throw(context.random, dice, context.faces);
        tally_by_highest(t, dice);
    }
}
