// The tables the lanes count their throws into, and where a throw's entry lies in one: the
// one owner of that encoding. The vector paths form the same index in their own vectors, over
// their targets' primitives (shared/vector_loops.h, `entry`). Internal to the engine.
#ifndef TUMBRIL_ENGINE_LANES_COUNT_TABLE_H
#define TUMBRIL_ENGINE_LANES_COUNT_TABLE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tumbril::engine {

// A table that counts throws by their highest die h and sum s: a throw of `dice` dice made in
// lane l adds one at counts[(h - 1) * highest_weight + (s - dice) * sum_weight +
// l * lane_stride]. Its weights are those of one of three encodings: by highest die, by sum,
// or by both at once (the joint table, a row of sums for each highest die); the sum's weight
// is 0 or 1. A lane stride of 0 counts every lane into the same entries. A shared table, which
// other threads count into as well, takes atomic increments.
struct CountTable {
    int32_t* counts = nullptr;
    int32_t highest_weight = 0;
    int32_t sum_weight = 0;
    int32_t lane_stride = 0;
    bool shared = false;

    // The encodings, without counts. The joint table's rows hold `sums` entries each.
    static constexpr CountTable by_highest_die() { return {nullptr, 1, 0}; }
    static constexpr CountTable by_sum() { return {nullptr, 0, 1}; }
    static constexpr CountTable joint(int32_t sums) { return {nullptr, sums, 1}; }

    constexpr bool counts_by_highest_die() const { return highest_weight == 1 && sum_weight == 0; }
    constexpr bool counts_by_sum() const { return highest_weight == 0 && sum_weight == 1; }
    // A joint table, or one by sum alone (a joint table of rows of no entries).
    constexpr bool counts_jointly() const { return sum_weight == 1; }

    // The entry of a throw in lane `lane` whose highest die less one is `highest` and whose
    // sum less one a die is `sum` (the faces less one, as the vector paths have them), in the
    // caller's integers: 32 bits where every entry of the table fits in them (the lanes' own
    // throws), 64 otherwise.
    template <typename Integer>
    constexpr Integer entry(Integer highest, Integer sum, Integer lane) const {
        return highest * highest_weight + sum * sum_weight + lane * lane_stride;
    }
    // The entry of a throw of `dice` dice in lane `lane` by its highest die and its sum.
    template <typename Integer>
    constexpr Integer entry_of_throw(Integer highest, Integer sum, Integer dice,
                                     Integer lane) const {
        return entry<Integer>(highest - 1, sum - dice, lane);
    }

    // The counts of one lane's copy of a joint table, `copy`, added into the counts by highest
    // die and by sum (the decode: entry (h, s) is a throw of highest die h + 1 and of sum
    // s + dice).
    void add_joint_copy(const int32_t* copy, std::span<int32_t> highest,
                        std::span<int32_t> sums) const {
        for (size_t h = 0; h < highest.size(); ++h) {
            for (size_t s = 0; s < sums.size(); ++s) {
                const int32_t count =
                    copy[entry<int64_t>(static_cast<int64_t>(h), static_cast<int64_t>(s), 0)];
                highest[h] += count;
                sums[s] += count;
            }
        }
    }
};

// One more at counts[index], atomic where the table is shared. Relaxed order is enough: the
// counts are read only after the threads have been joined.
inline void count_one(const CountTable& table, int64_t index) {
    if (table.shared)
        std::atomic_ref<int32_t>(table.counts[index]).fetch_add(1, std::memory_order_relaxed);
    else
        ++table.counts[index];
}

// Every throw is counted in both tables; a second table without counts is left out.
struct LaneTally {
    CountTable first;
    CountTable second;
};

}  // namespace tumbril::engine

#endif
