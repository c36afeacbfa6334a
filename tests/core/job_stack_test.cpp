// The calling thread's stack of its own: the body runs there, deep frames and all, the stack is
// made once out of the budget, and with no room in the budget the body still runs, on the
// thread's own stack.
#include "core/job_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace tumbril::core;

namespace {

struct Probe {
    uintptr_t frame = 0;  // an address in the body's frame
    int result = 0;
};

// Far more stack than the tests' limit would leave a share that ran where the caller runs.
void deep_body(void* probe) {
    Probe& p = *static_cast<Probe*>(probe);
    volatile char frame[256 << 10];
    std::memset(const_cast<char*>(frame), 1, sizeof frame);
    p.frame = reinterpret_cast<uintptr_t>(&frame[0]);
    int sum = 0;
    for (size_t i = 0; i < sizeof frame; i += 4096) sum += frame[i];
    p.result = sum;
}

// Where a frame lies says which stack it is on, but for AddressSanitizer, which may give a
// large frame a place of its own elsewhere.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool frames_where_they_run = false;
#else
constexpr bool frames_where_they_run = true;
#endif

bool on_the_callers_stack(uintptr_t frame) {
    const char here = 0;
    const auto caller = reinterpret_cast<uintptr_t>(&here);
    const uintptr_t distance = frame > caller ? frame - caller : caller - frame;
    return distance < (uintptr_t{1} << 20);
}

TEST(JobStack, RunsTheBodyOnAStackOfItsOwnMadeOnce) {
    MemoryBudget budget = unlimited_memory_budget();
    JobStack stack;
    Probe first, second;
    stack.run(deep_body, &first, budget);
    EXPECT_EQ(first.result, 64);
    if (frames_where_they_run) {
        EXPECT_FALSE(on_the_callers_stack(first.frame));
    }
    EXPECT_EQ(budget.allocated, job_stack_bytes);
    stack.run(deep_body, &second, budget);  // the same stack again, nothing more allocated
    EXPECT_EQ(second.result, 64);
    if (frames_where_they_run) {
        EXPECT_EQ(second.frame, first.frame);
    }
    EXPECT_EQ(budget.allocated, job_stack_bytes);
}

TEST(JobStack, WithoutRoomInTheBudgetTheBodyRunsWhereTheCallerIs) {
    MemoryBudget budget{job_stack_bytes - 1, 0};
    JobStack stack;
    Probe probe;
    stack.run(deep_body, &probe, budget);
    EXPECT_EQ(probe.result, 64);
    if (frames_where_they_run) {
        EXPECT_TRUE(on_the_callers_stack(probe.frame));
    }
    EXPECT_EQ(budget.allocated, 0u);
}

}  // namespace
