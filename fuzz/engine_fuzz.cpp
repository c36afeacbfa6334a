// The engine's statistical fast paths against its literal loop. The bytes pick the dice, the
// faces, one or two batches of a few throws each, a seed, a thread count of 1
// to 8 with a per-thread threshold low enough that every one of them starts, and sometimes a
// memory budget that cannot hold every thread. Each batch goes through the engine's
// own loop on every lane path this processor has (each an engine made for it), across the
// threads, and must leave the same counts and the same random state as the literal loop on
// one thread. The thresholds that keep small runs on
// one thread in the program are exactly what this target lowers: the dialogue's target never
// reaches the threads or the lanes.
#include "engine_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

// Bounds that keep every input within milliseconds: the literal loop costs dice + highest die
// steps a throw, and the sum table grows with dice x faces.
constexpr int dice_bits = 19;       // up to 2^19 dice: few throws of many dice split their dice
constexpr int face_bits = 20;       // up to 2^20 faces: sum tables beyond a thread's own copy
constexpr int throw_bits = 13;      // up to 8191 throws a run: 16 lanes on 32 pieces a thread
constexpr int threshold_bits = 21;  // the program's own threshold is 2^21 reals
constexpr int64_t most_sums = int64_t{1} << 19;
constexpr int64_t most_steps = int64_t{1} << 20;  // the literal loop's steps in one run
constexpr int most_threads = 8;

// The bytes, read from the front; those past the end read as zeros.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint32_t next(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++at)
            if (at < size) value |= uint32_t{data[at]} << (8 * i);
        return value;
    }
    // A value below 2^most_bits, spread evenly over its magnitudes: a byte for the number of
    // bits, then four bytes masked to them.
    uint32_t scaled(int most_bits) {
        const int bits = static_cast<int>(next(1) % static_cast<uint32_t>(most_bits + 1));
        return next(4) & ((uint32_t{1} << bits) - 1);
    }
};

struct Case {
    int threads;
    int32_t dice, faces;
    int64_t throws[2];  // of each batch; a second batch of 0 throws is none
    uint32_t seed_first, seed_second;
    int64_t reals_per_thread;
    std::optional<uint64_t> room;  // what the budget has left for the threads; none: no limit
};

Case read_case(const uint8_t* data, size_t size) {
    ByteReader in{data, size};
    Case c{};
    c.threads = 1 + static_cast<int>(in.next(1) % most_threads);
    c.dice = static_cast<int32_t>(in.scaled(dice_bits));
    c.faces = 1 + static_cast<int32_t>(in.scaled(face_bits));
    c.faces =
        static_cast<int32_t>(std::min<int64_t>(c.faces, 1 + (most_sums - 1) / std::max(c.dice, 1)));
    for (int64_t& throws : c.throws)
        throws = std::min<int64_t>(in.scaled(throw_bits), most_steps / (int64_t{c.dice} + c.faces));
    c.seed_first = in.next(4);
    c.seed_second = in.next(4);
    // Every thread of the limit starts for each run that has a real for each of them.
    int64_t least_reals = 0;
    for (int64_t throws : c.throws)
        if (throws * c.dice > 0)
            least_reals =
                least_reals == 0 ? throws * c.dice : std::min(least_reals, throws * c.dice);
    c.reals_per_thread = std::clamp<int64_t>(1 + in.scaled(threshold_bits), 1,
                                             std::max<int64_t>(1, least_reals / c.threads));
    const uint32_t budget = in.next(1);
    if (budget >= 224) c.room = uint64_t{budget - 224} << 17;  // 0 .. 31 eighths of a MiB
    return c;
}

std::string describe(const Case& c) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%d dice, %d faces, runs of %lld and %lld throws, seed %u %u, %d threads, "
                  "a thread for %lld reals, budget %s%llu",
                  c.dice, c.faces, static_cast<long long>(c.throws[0]),
                  static_cast<long long>(c.throws[1]), c.seed_first, c.seed_second, c.threads,
                  static_cast<long long>(c.reals_per_thread), c.room ? "" : "unlimited ",
                  static_cast<unsigned long long>(c.room.value_or(0)));
    return text;
}

// What a batch leaves that the next one and the results files read.
struct Outcome {
    std::vector<int32_t> at_least, sums;
    int32_t s1, s2;
    bool operator==(const Outcome&) const = default;
};

Outcome outcome_of(const EngineFixture& e) {
    return {e.at_least_counts(), e.sum_counts(), e.random.s1, e.random.s2};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Case c = read_case(data, size);
    RandomSource start;
    seed(start, c.seed_first, c.seed_second);

    // The batches, numbering the throws on as automatic mode's batches do.
    std::vector<Batch> windows;
    Batch window{1, 0};
    for (int64_t throws : c.throws) {
        window = {window.last + 1, static_cast<int32_t>(window.last + throws)};
        windows.push_back(window);
    }

    // The literal loop on one thread, run after run.
    EngineFixture plain(Mode::statistical, c.dice, c.faces, start);
    std::vector<Outcome> expected;
    for (Batch w : windows) {
        plain.plain_batch(w);
        expected.push_back(outcome_of(plain));
    }

    for (const LanePath* lane_path : available_paths()) {
        EngineFixture fast(Mode::statistical, c.dice, c.faces, start, c.threads, false, -1,
                           *lane_path);
        fast.thread_plan().reals_per_thread = c.reals_per_thread;
        if (c.room) fast.budget.allowance = fast.budget.allocated + *c.room;
        for (size_t run = 0; run < windows.size(); ++run) {
            fast.batch(windows[run]);
            if (outcome_of(fast) == expected[run]) continue;
            std::fprintf(stderr,
                         "engine_fuzz: run %zu on the %s lanes differs from the literal "
                         "loop: %s\n",
                         run + 1, lane_path->name, describe(c).c_str());
            std::abort();
        }
    }
    return 0;
}
