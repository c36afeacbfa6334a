// How often the loops look at the interrupt flag. An interrupt is to be seen within about a
// millisecond of work: some 2^20 reals of the random source, or 2^20 entries of a pass over a
// table, on one core. Every cadence below is that one time in the unit of its own loop, so a
// value changes only together with a latency measurement (bench/interrupt_latency.sh).
#ifndef TUMBRIL_CORE_INTERRUPT_CADENCE_H
#define TUMBRIL_CORE_INTERRUPT_CADENCE_H

#include <cstddef>
#include <cstdint>

namespace tumbril::core {

// The work between two looks: about a millisecond on one core.
inline constexpr int64_t work_between_looks = int64_t{1} << 20;

// Entries of a pass over a table (in_slices): a pass over hundreds of millions of entries
// takes a second.
inline constexpr size_t interrupt_slice = static_cast<size_t>(work_between_looks);
// Reals the lanes of the random source draw together between looks, at the pace of the AVX2
// lanes; each lane path turns it into steps of its own lanes (engine/lanes/lanes.h).
inline constexpr int64_t reals_between_looks = work_between_looks;
// The same where every count waits for memory, in tables beyond the caches: a sixteenth.
inline constexpr int64_t reals_between_looks_beyond_caches = reals_between_looks / 16;
// Throws of the literal loop, the plain path the tests hold the fast ones to; no run the
// dialogue accepts takes it, and its cadence is the one it has always had.
inline constexpr int64_t plain_throws_between_looks = 4096;

}  // namespace tumbril::core

#endif
