// The run's arrays as owners: a move hands over the memory and its size together, so that no
// moved-from array claims elements it has no memory for.
#include "core/run_arrays.h"

#include <gtest/gtest.h>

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
