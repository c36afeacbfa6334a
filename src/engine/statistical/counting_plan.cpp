// The counting plan of a statistical run, and the copies it counts into.
#include "statistical/counting_plan.h"

#include "core/interrupts.h"
#include "threads/thread_plan.h"

#include <algorithm>

namespace tumbril::engine {

namespace {

// A thread's lane copies: two tables of lane_copy_limit entries (thread_plan.h) per lane.
constexpr size_t lane_copies_size = 2 * most_lanes * lane_copy_limit;

// Size is tested before the thread count, so a small table gets lane copies even on one thread. A
// larger table is counted directly when one thread has it to itself. With several threads it is
// copied per thread up to own_copy_limit entries, and beyond that they all count into the run's
// one table.
Where where_for(int64_t size, int threads) {
    if (size <= lane_copy_limit) return Where::lane_copies;
    if (threads == 1) return Where::in_place;
    return size <= own_copy_limit ? Where::own_copy : Where::shared;
}

// Both tables of a plan may be own copies; they then lie end to end in one own_counts array, which
// tally_for divides in the same order.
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
int32_t* home_of(const Counting& c, int i, const RunCounts& t) {
    // Under Layout::both, table 0 is by highest die and table 1 by sum, the order in which
    // counting_for lists the sizes.
    if (c.layout == Layout::sums_only || (c.layout == Layout::both && i == 1)) return t.sums.data();
    return c.layout == Layout::both ? t.highest.span().data() : nullptr;
}

// Adds `count` entries of a thread's copy into the run's table and clears them.
void add_and_clear(int32_t* into, int32_t* copy, size_t count) {
    core::in_slices(count, [&](size_t begin, size_t end) {
        // Plain additions, so two threads must not merge into the same table at once. The clearing
        // lets the copy be used again without counting a throw twice.
        for (size_t i = begin; i < end; ++i) into[i] += copy[i];
        std::fill(copy + begin, copy + end, 0);
    });
}

}  // namespace

// Two dice of 6 faces have 11 sums, so a joint table takes 6 * 11 = 66 entries; it is chosen if
// that is within joint_table_limit, whatever the number of threads.
Counting counting_for(const RunCounts& t, int32_t dice, int threads) {
    const auto faces = static_cast<int64_t>(t.highest.size());
    const auto sums = static_cast<int64_t>(t.sums.size());
    if (dice == 1) return {Layout::sums_only, 1, {where_for(sums, threads)}, {sums}};
    if (faces * sums <= joint_table_limit)
        return {Layout::joint, 1, {Where::lane_copies}, {faces * sums}};
    return {Layout::both, 2, {where_for(faces, threads), where_for(sums, threads)}, {faces, sums}};
}

int prepare_scratch(std::vector<ThreadScratch>& scratch, core::MemoryBudget& budget, int wanted,
                    const Counting& c) {
    // The vector only grows, so arrays allocated by an earlier call are kept and used again.
    if (scratch.size() < static_cast<size_t>(wanted)) scratch.resize(static_cast<size_t>(wanted));
    const int64_t own = own_copy_entries(c);
    const bool lane_copies = uses_lane_copies(c);
    const auto within_budget = [&](int thread) {
        ThreadScratch& s = scratch[static_cast<size_t>(thread)];
        const bool needs_lane_copies = lane_copies && s.lane_copies.size() == 0;
        const bool needs_own = own > 0 && s.own_counts.size() < static_cast<size_t>(own);
        // Both arrays are weighed together before either is allocated, so a thread refused here
        // has gained neither. Each entry is 4 bytes.
        const uint64_t bytes = (needs_lane_copies ? lane_copies_size * 4 : 0) +
                               (needs_own ? static_cast<uint64_t>(own) * 4 : 0);
        if (!core::memory_within_reach(budget, bytes)) return false;
        if (needs_lane_copies)
            s.lane_copies = core::allocate_run_array<int32_t>(budget, lane_copies_size);
        if (needs_own)
            s.own_counts = core::allocate_run_array<int32_t>(budget, static_cast<uint64_t>(own));
        return true;
    };
    // Only lane copies are provided here. A plan made for one thread never asks for an own copy,
    // as where_for then counts larger tables in place.
    const auto beyond_budget = [&] {
        ThreadScratch& s = scratch[0];
        if (lane_copies && s.lane_copies.size() == 0)
            s.lane_copies = core::allocate_run_array_beyond_budget<int32_t>(lane_copies_size);
    };
    return threads_with_scratch(wanted, within_budget, beyond_budget);
}

// Needs prepare_scratch first for the same plan, since the tables point straight into the scratch
// arrays. With one table, tally.second keeps its initial state.
LaneTally tally_for(const Counting& c, const RunCounts& t, ThreadScratch& scratch) {
    LaneTally tally;
    int64_t own_offset = 0;
    for (int i = 0; i < c.table_count; ++i) {
        CountTable& table = i == 0 ? tally.first : tally.second;
        switch (c.layout) {
        case Layout::sums_only: table = CountTable::by_sum(); break;
        case Layout::joint: table = CountTable::joint(static_cast<int32_t>(t.sums.size())); break;
        case Layout::both:
            table = i == 0 ? CountTable::by_highest_die() : CountTable::by_sum();
            break;
        }
        switch (c.where[i]) {
        case Where::lane_copies:
            // Each table has its own half of the array, but within it the lanes are packed by the
            // table's real size: with 11 entries, lane 3 starts at entry 33. merge steps through
            // the copies by the same stride.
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

// `lanes` must cover every lane counted on, or the remaining counts stay behind in the copies.
// Tables counted in place or shared already hold their counts and need nothing here.
void merge(const Counting& c, const LaneTally& tally, const RunCounts& t, int lanes) {
    for (int i = 0; i < c.table_count; ++i) {
        const CountTable& table = i == 0 ? tally.first : tally.second;
        const auto size = static_cast<size_t>(c.size[i]);
        if (c.where[i] == Where::own_copy) add_and_clear(home_of(c, i, t), table.counts, size);
        if (c.where[i] != Where::lane_copies) continue;
        for (int lane = 0; lane < lanes; ++lane) {
            int32_t* copy = table.counts + static_cast<size_t>(lane) * size;
            if (c.layout != Layout::joint) {
                add_and_clear(home_of(c, i, t), copy, size);
                continue;
            }
            // A joint copy has no single home table, so its entries are split between both tables,
            // and it is cleared separately.
            table.add_joint_copy(copy, t.highest.span(), t.sums);
            std::fill(copy, copy + size, 0);
        }
    }
}

void count_throw(const LaneTally& tally, const Extremes& throw_found, int32_t dice) {
    for (const CountTable* table : {&tally.first, &tally.second}) {
        // The second table has no counts in a plan of one table.
        if (table->counts == nullptr) continue;
        count_one(*table,
                  table->entry_of_throw<int64_t>(throw_found.highest, throw_found.sum, dice, 0));
    }
}

}  // namespace tumbril::engine
