// Memory for the arrays of the run. The system may promise more memory than it can deliver and
// then kill the process when the pages are touched; so every array is first weighed against
// what the process can really have: its address-space limit, the memory the system has
// available and the limit of its control group.
#include "driver/driver.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uint64_t unlimited = ~uint64_t{0};
// Kept free for the program itself: buffers, stack, libraries and the system's own needs.
constexpr uint64_t headroom = uint64_t{64} << 20;

// The first number in a file, or `unlimited` when it cannot be read.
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

uint64_t memory_we_may_use() {
    uint64_t left = address_space_left();
    uint64_t system = system_memory_left();
    uint64_t group = control_group_left();
    if (system < left) left = system;
    if (group < left) left = group;
    return minus(left, headroom);
}

uint64_t allocated_so_far = 0;

uint64_t allowance() {
    static const uint64_t bytes = memory_we_may_use();
    return bytes;
}

bool reporting_memory_failure = false;

void on_allocation_failure() {
    // The report itself needs a little memory; if even that fails, end with the number alone.
    if (reporting_memory_failure) _exit(41);
    reporting_memory_failure = true;
    fail(41);
}

}  // namespace

bool memory_within_reach(uint64_t bytes) {
    return bytes <= allowance() && allocated_so_far <= allowance() - bytes;
}

void install_memory_failure_handler() { std::set_new_handler(on_allocation_failure); }

void* allocate_run_array(uint64_t element_count, uint64_t element_size) {
    uint64_t bytes = element_count * element_size;  // both below 2^32: no overflow
    if (bytes >= (uint64_t{1} << 32)) fail(179);
    if (bytes == 0) return nullptr;
    if (!memory_within_reach(bytes)) fail(41);
    // Fresh anonymous pages read as zero, which clears the count tables for free.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) fail(41);
    allocated_so_far += bytes;
    return memory;
}
