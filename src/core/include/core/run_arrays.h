// Memory for the arrays of a run. The system may promise more memory than it can deliver and
// kill the process when the pages are touched; so every array is first weighed against what
// the process can really have: its address-space limit, the memory the system has available
// and the limits of its control groups.
#ifndef TUMBRIL_CORE_RUN_ARRAYS_H
#define TUMBRIL_CORE_RUN_ARRAYS_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace tumbril::core {

// What the run may still allocate. The allowance is measured on first use. Only reservations
// (below) change what is allocated.
struct MemoryBudget {
    std::optional<uint64_t> allowance;  // bytes the process may use in all
    uint64_t allocated = 0;             // bytes reserved and not yet given back
};
// A budget that never refuses (tests, benchmarks).
inline MemoryBudget unlimited_memory_budget() { return {~uint64_t{0}, 0}; }
// Whether `bytes` more fit in the budget; the first call measures the allowance, with the
// control groups of this process.
bool memory_within_reach(MemoryBudget& budget, uint64_t bytes);

// Bytes taken out of a budget while the reservation lives, given back when it ends (or when
// another takes its place); an empty one holds none. The budget outlives its reservations.
class MemoryReservation {
public:
    MemoryReservation() = default;
    MemoryReservation(MemoryReservation&& other) noexcept
        : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
    MemoryReservation& operator=(MemoryReservation&& other) noexcept;
    ~MemoryReservation() { give_back(); }
    uint64_t bytes() const { return bytes_; }

private:
    friend std::optional<MemoryReservation> reserve_memory(MemoryBudget& budget, uint64_t bytes);
    MemoryReservation(MemoryBudget& budget, uint64_t bytes) : budget_(&budget), bytes_(bytes) {}
    void give_back();

    MemoryBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
};
// `bytes` out of the budget when they are within reach (memory_within_reach); none otherwise.
std::optional<MemoryReservation> reserve_memory(MemoryBudget& budget, uint64_t bytes);

// Any allocation that cannot be satisfied ends the program with failure 41.
void install_memory_failure_handler();

// No array of the run may take this many bytes or more (failure 179).
inline constexpr uint64_t array_byte_limit = uint64_t{1} << 32;

// Unmaps what allocate_run_memory mapped; the budget has the bytes back when the release
// itself ends, with the memory's owner.
struct RunMemoryRelease {
    size_t bytes = 0;
    MemoryReservation reservation;
    void operator()(void* memory) const;
};
// Zeroed memory for count elements of `element_size` bytes: failure 179 from array_byte_limit
// on, 41 when the budget or the system cannot give it; empty for 0 bytes. Untouched pages stay
// untouched.
std::unique_ptr<void, RunMemoryRelease> allocate_run_memory(MemoryBudget& budget, uint64_t count,
                                                            uint64_t element_size);

// One array of the run: owns its zeroed memory and knows its size. A move hands over both and
// leaves an empty array behind.
template <typename T>
struct RunArray {
    std::unique_ptr<void, RunMemoryRelease> memory;
    size_t count = 0;

    RunArray() = default;
    RunArray(std::unique_ptr<void, RunMemoryRelease> owned, size_t elements)
        : memory(std::move(owned)), count(memory ? elements : 0) {}
    RunArray(RunArray&& other) noexcept
        : memory(std::move(other.memory)), count(std::exchange(other.count, 0)) {}
    RunArray& operator=(RunArray&& other) noexcept {
        memory = std::move(other.memory);
        count = std::exchange(other.count, 0);
        return *this;
    }

    // A const array gives read views only.
    T* data() { return static_cast<T*>(memory.get()); }
    const T* data() const { return static_cast<const T*>(memory.get()); }
    size_t size() const { return count; }
    std::span<T> span() { return {data(), count}; }
    std::span<const T> span() const { return {data(), count}; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
};

template <typename T>
RunArray<T> allocate_run_array(MemoryBudget& budget, uint64_t count) {
    return RunArray<T>(allocate_run_memory(budget, count, sizeof(T)), static_cast<size_t>(count));
}
// The same outside every budget: for the little that a run needs whatever the budget says.
template <typename T>
RunArray<T> allocate_run_array_beyond_budget(uint64_t count) {
    MemoryBudget unlimited = unlimited_memory_budget();
    RunArray<T> array = allocate_run_array<T>(unlimited, count);
    array.memory.get_deleter().reservation = MemoryReservation();  // nothing to give back
    return array;
}

}  // namespace tumbril::core

#endif
