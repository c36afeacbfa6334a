// The calling thread's share on a stack of the program's own: a switch of contexts there and
// back, with the sanitizers told of each switch, so that they follow the stack in use.
#include "core/job_stack.h"

#include <cstdint>
#include <optional>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define TUMBRIL_SWITCH_ANNOUNCED 1
#endif

namespace tumbril::core {

namespace {

// A page left inaccessible below the stack, so that running past its end faults at once.
size_t guard_bytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

struct Entry {
    void (*body)(void*);
    void* context;
    ucontext_t* back;
    const void* caller_stack = nullptr;  // for the sanitizers: the stack to return to
    size_t caller_stack_size = 0;
};

// ThreadSanitizer keeps a stack of the calls it has seen enter; this one never returns (it
// leaves by setcontext), so it is kept out of that stack.
#if defined(__SANITIZE_THREAD__)
#define TUMBRIL_NOT_TRACED __attribute__((no_sanitize_thread))
#else
#define TUMBRIL_NOT_TRACED
#endif

// The entry on the new stack, of C linkage and this file's alone; makecontext hands over
// only ints, so the pointer comes in two.
extern "C" {
static TUMBRIL_NOT_TRACED void enter(unsigned high, unsigned low) {
    Entry& entry = *reinterpret_cast<Entry*>((uintptr_t{high} << 32) | uintptr_t{low});
#ifdef TUMBRIL_SWITCH_ANNOUNCED
    __sanitizer_finish_switch_fiber(nullptr, &entry.caller_stack, &entry.caller_stack_size);
#endif
    entry.body(entry.context);
#ifdef TUMBRIL_SWITCH_ANNOUNCED
    __sanitizer_start_switch_fiber(nullptr, entry.caller_stack, entry.caller_stack_size);
#endif
    setcontext(entry.back);
}
}  // extern "C"

// Bytes of the calling thread's stack below this frame, as the system and the thread library
// know it: for the process's first thread its limit (less what lies in the way), for another
// the size it was started with. 0 when it cannot be told.
size_t stack_room_below_here() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const auto low = reinterpret_cast<uintptr_t>(lowest);
    return known && here > low && here - low <= size ? here - low : 0;
}

}  // namespace

bool JobStack::caller_has_room() {
    const pthread_t self = pthread_self();
    if (!looked_ || !pthread_equal(self, looked_for_)) {
        // Twice a share's stack, so that the frames of the caller's own callers count too.
        caller_has_room_ = stack_room_below_here() >= 2 * job_stack_bytes;
        looked_for_ = self;
        looked_ = true;
    }
    return caller_has_room_;
}

void JobStack::Unmap::operator()(char* memory) const {
    munmap(memory, guard_bytes() + job_stack_bytes);
}

void JobStack::run(void (*body)(void* context), void* context, MemoryBudget& budget) {
    // Switching stacks costs about a microsecond, some 1% of automatic mode's small batches.
    if (caller_has_room()) {
        body(context);
        return;
    }
    std::optional<MemoryReservation> reservation;
    if (memory_ == nullptr && (reservation = reserve_memory(budget, job_stack_bytes))) {
        void* memory = mmap(nullptr, guard_bytes() + job_stack_bytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (memory != MAP_FAILED) {
            memory_.reset(static_cast<char*>(memory));
            mprotect(memory, guard_bytes(), PROT_NONE);
            reservation_ = std::move(*reservation);
        }
    }
    if (memory_ == nullptr) {
        body(context);
        return;
    }
    ucontext_t back, share;
    Entry entry{body, context, &back};
    getcontext(&share);
    share.uc_stack.ss_sp = memory_.get() + guard_bytes();
    share.uc_stack.ss_size = job_stack_bytes;
    share.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(&entry);
    makecontext(&share, reinterpret_cast<void (*)()>(enter), 2,
                static_cast<unsigned>(address >> 32), static_cast<unsigned>(address));
#ifdef TUMBRIL_SWITCH_ANNOUNCED
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, share.uc_stack.ss_sp, job_stack_bytes);
#endif
    // A swapcontext in two steps: the sanitizers are told of each switch above and below, and
    // AddressSanitizer warns at every swapcontext, whose switches it cannot follow.
    volatile bool switched = false;
    getcontext(&back);
    if (!switched) {
        switched = true;
        setcontext(&share);
    }
#ifdef TUMBRIL_SWITCH_ANNOUNCED
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
}

}  // namespace tumbril::core
