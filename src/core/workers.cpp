// The run's threads: started through the system's own call, so that a thread that cannot be
// had costs a worker, never the run, and then kept waiting on one counter of jobs handed out.
#include "core/workers.h"

#include "core/program_fault.h"
#include "core/spin_then_wait.h"

#include <algorithm>
#include <optional>
#include <pthread.h>

namespace tumbril::core {

// What the calling thread hands out: the job, how many run it, and a generation that moves on
// with every hand-out (and once more to stop).
struct Workers::Shared {
    std::atomic<uint32_t> generation{0};
    std::atomic<int> running{0};  // threads that have not yet answered the current hand-out
    ErasedJob job{};
    int count = 0;
    bool stopping = false;
};

struct Workers::Thread {
    Shared* shared;
    int index;
    pthread_t handle{};
    MemoryReservation stack;  // its stack's bytes, given back once it has been joined
    // The hand-outs made before it started, which are not its to answer.
    uint32_t generation_at_start;
};

Workers::Workers(MemoryBudget& budget) : budget_(budget), shared_(std::make_unique<Shared>()) {}

Workers::~Workers() {
    if (threads_.empty()) return;
    shared_->stopping = true;
    shared_->generation.fetch_add(1, std::memory_order_release);
    shared_->generation.notify_all();
    for (const auto& thread : threads_) pthread_join(thread->handle, nullptr);
    threads_.clear();
}

void* Workers::thread_main(void* argument) {
    const Thread& self = *static_cast<const Thread*>(argument);
    Shared& shared = *self.shared;
    uint32_t seen = self.generation_at_start;
    for (;;) {
        spin_then_wait(shared.generation, [&](uint32_t now) { return now != seen; });
        seen = shared.generation.load(std::memory_order_acquire);
        if (shared.stopping) return nullptr;
        // Every thread answers every hand-out, so that none still reads it when the next
        // one is written.
        if (self.index < shared.count) shared.job.call(shared.job.job, self.index);
        if (shared.running.fetch_sub(1, std::memory_order_acq_rel) == 1)
            shared.running.notify_one();
    }
}

int Workers::reserve(int wanted) {
    if (wanted <= static_cast<int>(threads_.size()) + 1) return wanted < 1 ? 1 : wanted;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return static_cast<int>(threads_.size()) + 1;
    if (pthread_attr_setstacksize(&attributes, job_stack_bytes) == 0) {
        while (static_cast<int>(threads_.size()) + 1 < wanted) {
            std::optional<MemoryReservation> stack = reserve_memory(budget_, job_stack_bytes);
            if (!stack) break;
            auto thread = std::make_unique<Thread>(
                Thread{shared_.get(),
                       static_cast<int>(threads_.size()) + 1,
                       {},
                       std::move(*stack),
                       shared_->generation.load(std::memory_order_relaxed)});
            if (pthread_create(&thread->handle, &attributes, thread_main, thread.get()) != 0) break;
            threads_.push_back(std::move(thread));
        }
    }
    pthread_attr_destroy(&attributes);
    return static_cast<int>(threads_.size()) + 1;
}

void Workers::run_erased(int count, ErasedJob job) {
    if (count < 1) return;
    const int on_threads = std::min(count, static_cast<int>(threads_.size()) + 1);
    const auto on_caller = [&job, on_threads, count] {
        job.call(job.job, 0);
        for (int i = on_threads; i < count; ++i) job.call(job.job, i);
    };
    const bool handed_out = on_threads > 1;
    if (handed_out) {
        shared_->job = job;
        shared_->count = on_threads;
        shared_->running.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
        shared_->generation.fetch_add(1, std::memory_order_release);
        shared_->generation.notify_all();
    }
    stack_.run([](void* body) { (*static_cast<decltype(on_caller)*>(body))(); },
               const_cast<void*>(static_cast<const void*>(&on_caller)), budget_);
    if (handed_out) spin_then_wait(shared_->running, [](int running) { return running == 0; });
}

void Workers::require_threads_for(int count) const {
    if (count > static_cast<int>(threads_.size()) + 1)
        program_fault("more jobs to run at once than the workers have threads");
}

}  // namespace tumbril::core
