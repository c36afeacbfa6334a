// The bits of the processor's words (engine/lane_path.h) that the lane paths ask for, each
// row's runs_on in its own file. Internal to the lanes.
#ifndef TUMBRIL_ENGINE_LANES_EXTENSIONS_H
#define TUMBRIL_ENGINE_LANES_EXTENSIONS_H

#include "engine/lane_path.h"

#include <cstdint>

namespace tumbril::engine::extensions {

constexpr uint32_t osxsave = 1u << 27, avx = 1u << 28;  // leaf 1, ECX
constexpr uint32_t avx2 = 1u << 5, avx512f = 1u << 16, avx512dq = 1u << 17,
                   avx512vl = 1u << 31;                         // leaf 7, EBX
constexpr uint32_t sse_avx_state = 0x6, mask_zmm_state = 0xE0;  // XCR0

constexpr bool has(uint32_t word, uint32_t bits) { return (word & bits) == bits; }
// The processor has AVX and the system saves the 256-bit registers.
constexpr bool wide_registers(const ProcessorWords& words) {
    return has(words.leaf1_ecx, osxsave | avx) && has(words.xcr0, sse_avx_state);
}

}  // namespace tumbril::engine::extensions

#endif
