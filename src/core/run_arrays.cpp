// Memory for the arrays of the run, weighed against what the process can really have.
#include "core/run_arrays.h"
#include "core/run_arrays_seam.h"

#include "core/control_group_memory.h"
#include "core/failure.h"
#include "core/file_numbers.h"

#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace tumbril::core {

namespace {

constexpr uint64_t unlimited = ~uint64_t{0};
// Kept free for the program itself: buffers, stack, libraries and the system's own needs.
constexpr uint64_t headroom = uint64_t{64} << 20;

uint64_t minus(uint64_t a, uint64_t b) { return a == unlimited ? unlimited : (a > b ? a - b : 0); }

uint64_t address_space_left() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
    const uint64_t pages = leading_number(file_text("/proc/self/statm")).value_or(0);
    const uint64_t in_use = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return minus(limit.rlim_cur, in_use);
}

// The one state the handler needs: a failure while reporting a failure.
bool reporting_memory_failure = false;

void on_allocation_failure() {
    // The report itself needs a little memory; if even that fails, end with the number alone.
    if (reporting_memory_failure) _exit(failure_number(Failure::out_of_memory));
    reporting_memory_failure = true;
    fail(Failure::out_of_memory);
}

}  // namespace

uint64_t memory_allowance(const MemoryLimits& limits) {
    uint64_t left = limits.address_space_left;
    if (limits.system_available < left) left = limits.system_available;
    if (limits.group_left < left) left = limits.group_left;
    return minus(left, headroom);
}

uint64_t system_memory_available(std::string_view meminfo) {
    const std::optional<uint64_t> kib = keyed_number(meminfo, "MemAvailable:");
    return kib && *kib <= unlimited / 1024 ? *kib * 1024 : unlimited;
}

uint64_t memory_allowance(uint64_t group_left) {
    return memory_allowance(
        {address_space_left(), system_memory_available(file_text("/proc/meminfo")), group_left});
}

bool memory_within_reach(MemoryBudget& budget, uint64_t bytes) {
    if (!budget.allowance) budget.allowance = memory_allowance(control_group_memory_left());
    const uint64_t allowance = *budget.allowance;
    return bytes <= allowance && budget.allocated <= allowance - bytes;
}

MemoryReservation& MemoryReservation::operator=(MemoryReservation&& other) noexcept {
    if (this != &other) {
        give_back();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void MemoryReservation::give_back() {
    if (budget_ != nullptr) budget_->allocated -= bytes_;
    budget_ = nullptr;
    bytes_ = 0;
}

std::optional<MemoryReservation> reserve_memory(MemoryBudget& budget, uint64_t bytes) {
    if (!memory_within_reach(budget, bytes)) return std::nullopt;
    budget.allocated += bytes;
    return MemoryReservation(budget, bytes);
}

void install_memory_failure_handler() { std::set_new_handler(on_allocation_failure); }

void RunMemoryRelease::operator()(void* memory) const { munmap(memory, bytes); }

std::unique_ptr<void, RunMemoryRelease> allocate_run_memory(MemoryBudget& budget, uint64_t count,
                                                            uint64_t element_size) {
    const uint64_t bytes = count * element_size;  // both below 2^32: no overflow
    if (bytes >= array_byte_limit) fail(Failure::array_too_large);
    if (bytes == 0) return {nullptr, RunMemoryRelease{}};
    std::optional<MemoryReservation> reservation = reserve_memory(budget, bytes);
    if (!reservation) fail(Failure::out_of_memory);
    // Fresh anonymous pages read as zero, which clears the count tables for free.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) fail(Failure::out_of_memory);
    return {memory, RunMemoryRelease{static_cast<size_t>(bytes), std::move(*reservation)}};
}

}  // namespace tumbril::core
