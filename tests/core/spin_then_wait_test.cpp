// The one wait of the run's threads for each other: it looks at the value as often as a
// wake-up is worth before it sleeps, then sleeps until the value changes, and returns on the
// change. Seen from outside, as the system sees the waiting thread: running while it looks,
// asleep once it waits.
#include "core/spin_then_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

using namespace tumbril::core;
using namespace std::chrono_literals;

namespace {

// The state of thread `tid` of this process as the system shows it: 'R' running or ready to
// run, 'S' asleep; '?' where it cannot be read.
char thread_state(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    const size_t name_end = text.rfind(')');  // the thread's name may hold anything
    return name_end == std::string::npos || name_end + 2 >= text.size() ? '?' : text[name_end + 2];
}

// A value that no thread changes keeps its waiter looking for spins_before_sleeping looks, a
// few microseconds' worth (a thousand and more), and then asleep (a waiter that never sleeps
// is never seen asleep, and is failed after the deadline); the change wakes it, and it
// returns.
TEST(SpinThenWait, LooksThenSleepsUntilTheValueChanges) {
    std::atomic<int> value{0};
    std::atomic<int> looks{0};
    std::atomic<pid_t> waiter{0};
    std::atomic<bool> returned{false};
    std::thread thread([&] {
        waiter.store(gettid());
        spin_then_wait(value, [&](int seen) {
            looks.fetch_add(1);
            return seen == 1;
        });
        returned.store(true);
    });
    while (waiter.load() == 0) std::this_thread::yield();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    bool asleep = false;
    while (!(asleep = thread_state(waiter.load()) == 'S') &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100us);
    const int looks_before_sleeping = looks.load();
    EXPECT_FALSE(returned.load()) << "returned with the value unchanged";
    value.store(1);
    value.notify_all();
    thread.join();
    EXPECT_TRUE(asleep) << "the waiter never slept";
    EXPECT_GE(looks_before_sleeping, spins_before_sleeping) << "it slept before its looks";
    EXPECT_GE(looks_before_sleeping, 1000) << "a wait of a few microseconds sleeps";
    EXPECT_TRUE(returned.load());
}

}  // namespace
