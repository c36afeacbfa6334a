// The calling thread's stack of its own: a thread with room runs the body where it is; one with
// a small stack runs it, deep frames and all, on a stack made once out of the budget; and with
// no room in the budget the body still runs, on the thread's own stack.
#include "core/job_stack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <pthread.h>

using namespace tumbril::core;

namespace {

struct Probe {
    uintptr_t frame = 0;  // an address in the body's frame
    int result = 0;
};

// Far more stack than the small threads below have.
void deep_body(void* probe) {
    Probe& p = *static_cast<Probe*>(probe);
    volatile char frame[256 << 10];
    std::memset(const_cast<char*>(frame), 1, sizeof frame);
    p.frame = reinterpret_cast<uintptr_t>(&frame[0]);
    int sum = 0;
    for (size_t i = 0; i < sizeof frame; i += 4096) sum += frame[i];
    p.result = sum;
}

void shallow_body(void* probe) {
    Probe& p = *static_cast<Probe*>(probe);
    volatile char frame[64];
    frame[0] = 1;
    p.frame = reinterpret_cast<uintptr_t>(&frame[0]);
    p.result = frame[0];
}

// Where a frame lies says which stack it is on, but for AddressSanitizer, which may give a
// frame a place of its own elsewhere.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool frames_where_they_run = false;
#else
constexpr bool frames_where_they_run = true;
#endif

// Whether the address lies within the calling thread's own stack.
bool on_this_threads_stack(uintptr_t address) {
    pthread_attr_t attributes;
    void* lowest = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return false;
    pthread_attr_getstack(&attributes, &lowest, &size);
    pthread_attr_destroy(&attributes);
    const auto low = reinterpret_cast<uintptr_t>(lowest);
    return address >= low && address - low < size;
}

// Runs `test` on a thread of 128 KiB of stack.
void on_a_small_stack(const std::function<void()>& test) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, size_t{128} << 10), 0);
    pthread_t thread;
    auto start = [](void* t) -> void* {
        (*static_cast<const std::function<void()>*>(t))();
        return nullptr;
    };
    ASSERT_EQ(
        pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&test)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(JobStack, AThreadWithRoomRunsTheBodyWhereItIs) {
    MemoryBudget budget = unlimited_memory_budget();
    JobStack stack;
    Probe probe;
    stack.run(deep_body, &probe, budget);
    EXPECT_EQ(probe.result, 64);
    EXPECT_EQ(budget.allocated, 0u);
    if (frames_where_they_run) {
        EXPECT_TRUE(on_this_threads_stack(probe.frame));
    }
}

TEST(JobStack, ASmallStackRunsTheBodyOnAStackOfItsOwnMadeOnce) {
    on_a_small_stack([] {
        MemoryBudget budget = unlimited_memory_budget();
        JobStack stack;
        Probe first, second;
        stack.run(deep_body, &first, budget);
        EXPECT_EQ(first.result, 64);
        EXPECT_EQ(budget.allocated, job_stack_bytes);
        stack.run(deep_body, &second, budget);  // the same stack again, nothing more allocated
        EXPECT_EQ(second.result, 64);
        EXPECT_EQ(budget.allocated, job_stack_bytes);
        if (frames_where_they_run) {
            EXPECT_FALSE(on_this_threads_stack(first.frame));
            EXPECT_EQ(second.frame, first.frame);
        }
    });
}

TEST(JobStack, WithoutRoomInTheBudgetTheBodyRunsOnTheThreadsOwnStack) {
    on_a_small_stack([] {
        MemoryBudget budget{job_stack_bytes - 1, 0};
        JobStack stack;
        Probe probe;
        stack.run(shallow_body, &probe, budget);
        EXPECT_EQ(probe.result, 1);
        EXPECT_EQ(budget.allocated, 0u);
        if (frames_where_they_run) {
            EXPECT_TRUE(on_this_threads_stack(probe.frame));
        }
    });
}

}  // namespace
