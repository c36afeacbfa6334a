// Memory for the arrays of the run, weighed against what the process can really have.
#include "core/run_arrays.h"

#include "core/failure.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tumbril::core {

namespace {

constexpr uint64_t unlimited = ~uint64_t{0};
// Kept free for the program itself: buffers, stack, libraries and the system's own needs.
constexpr uint64_t headroom = uint64_t{64} << 20;

// The first number in a file (after `key` when one is given), or `unlimited`.
uint64_t read_number(const char* path, const char* key) {
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return unlimited;
    uint64_t value = unlimited;
    char line[256];
    size_t key_length = key ? std::strlen(key) : 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (key && std::strncmp(line, key, key_length) != 0) continue;
        unsigned long long v = 0;
        if (std::sscanf(line + key_length, "%llu", &v) == 1) value = v;
        break;
    }
    std::fclose(f);
    return value;
}

uint64_t minus(uint64_t a, uint64_t b) { return a == unlimited ? unlimited : (a > b ? a - b : 0); }

uint64_t address_space_left() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
    uint64_t pages = read_number("/proc/self/statm", nullptr);
    uint64_t in_use = pages == unlimited ? 0 : pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return minus(limit.rlim_cur, in_use);
}

uint64_t system_memory_left() {
    uint64_t kib = read_number("/proc/meminfo", "MemAvailable:");
    return kib == unlimited ? unlimited : kib * 1024;
}

uint64_t control_group_left() {
    uint64_t limit = read_number("/sys/fs/cgroup/memory.max", nullptr);  // "max" reads as none
    if (limit == unlimited) return unlimited;
    uint64_t current = read_number("/sys/fs/cgroup/memory.current", nullptr);
    return minus(limit, current == unlimited ? 0 : current);
}

uint64_t memory_the_process_may_use() {
    uint64_t left = address_space_left();
    uint64_t system = system_memory_left();
    uint64_t group = control_group_left();
    if (system < left) left = system;
    if (group < left) left = group;
    return minus(left, headroom);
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

bool memory_within_reach(MemoryBudget& budget, uint64_t bytes) {
    if (!budget.allowance) budget.allowance = memory_the_process_may_use();
    const uint64_t allowance = *budget.allowance;
    return bytes <= allowance && budget.allocated <= allowance - bytes;
}

void install_memory_failure_handler() { std::set_new_handler(on_allocation_failure); }

void RunMemoryRelease::operator()(void* memory) const { munmap(memory, bytes); }

std::unique_ptr<void, RunMemoryRelease> allocate_run_memory(MemoryBudget& budget, uint64_t count,
                                                            uint64_t element_size) {
    const uint64_t bytes = count * element_size;  // both below 2^32: no overflow
    if (bytes >= array_byte_limit) fail(Failure::array_too_large);
    if (bytes == 0) return {nullptr, RunMemoryRelease{}};
    if (!memory_within_reach(budget, bytes)) fail(Failure::out_of_memory);
    // Fresh anonymous pages read as zero, which clears the count tables for free.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) fail(Failure::out_of_memory);
    budget.allocated += bytes;
    return {memory, RunMemoryRelease{static_cast<size_t>(bytes)}};
}

}  // namespace tumbril::core
