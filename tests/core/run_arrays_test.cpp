// The run's arrays as owners: a move hands over the memory and its size together, so that no
// moved-from array claims elements it has no memory for.
#include "core/run_arrays.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace tumbril::core;

namespace {

TEST(RunArrays, AMoveLeavesAnEmptyArray) {
    MemoryBudget budget = unlimited_memory_budget();
    RunArray<int32_t> first = allocate_run_array<int32_t>(budget, 10);
    first[9] = 7;
    RunArray<int32_t> second(std::move(first));
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_TRUE(first.span().empty());
    ASSERT_EQ(second.size(), 10u);
    EXPECT_EQ(second[9], 7);

    RunArray<int32_t> third = allocate_run_array<int32_t>(budget, 3);
    third = std::move(second);
    EXPECT_EQ(second.size(), 0u);
    EXPECT_EQ(second.data(), nullptr);
    ASSERT_EQ(third.size(), 10u);
    EXPECT_EQ(third[9], 7);
}

// Two arrays exchanged keep their own sizes with their own memory.
TEST(RunArrays, ASwapExchangesMemoryAndSizeTogether) {
    MemoryBudget budget = unlimited_memory_budget();
    RunArray<double> a = allocate_run_array<double>(budget, 2);
    RunArray<double> b = allocate_run_array<double>(budget, 5);
    a[1] = 0.5;
    b[4] = 0.25;
    std::swap(a, b);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[4], 0.25);
    EXPECT_EQ(b[1], 0.5);
}

// No memory, no elements: an array of no bytes is empty.
TEST(RunArrays, AnArrayOfNoElementsIsEmpty) {
    MemoryBudget budget = unlimited_memory_budget();
    const RunArray<int32_t> none = allocate_run_array<int32_t>(budget, 0);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.data(), nullptr);
}

}  // namespace

namespace {

// What a run takes out of its budget comes back when the taking ends: an array when it is
// freed, one replaced by another when it is replaced, a reservation when it ends; and what the
// allowance cannot hold is not reserved at all.
TEST(MemoryReservations, BytesComeBackWhenTheirOwnerEnds) {
    MemoryBudget budget{uint64_t{1} << 20, 0};
    {
        RunArray<int32_t> a = allocate_run_array<int32_t>(budget, 1000);
        EXPECT_EQ(budget.allocated, 4000u);
        {
            std::optional<MemoryReservation> r = reserve_memory(budget, 96);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->bytes(), 96u);
            EXPECT_EQ(budget.allocated, 4096u);
            MemoryReservation moved = std::move(*r);
            EXPECT_EQ(r->bytes(), 0u);
            EXPECT_EQ(budget.allocated, 4096u) << "a move gives nothing back";
        }
        EXPECT_EQ(budget.allocated, 4000u);
        a = allocate_run_array<int32_t>(budget, 10);
        EXPECT_EQ(budget.allocated, 40u) << "the replaced array's bytes are back";
        EXPECT_FALSE(reserve_memory(budget, (uint64_t{1} << 20) - 39).has_value());
        EXPECT_EQ(budget.allocated, 40u);
    }
    EXPECT_EQ(budget.allocated, 0u);
    {
        const RunArray<int32_t> beyond = allocate_run_array_beyond_budget<int32_t>(1000);
        EXPECT_EQ(beyond.size(), 1000u);
        EXPECT_EQ(budget.allocated, 0u);
    }
}

}  // namespace
