// The portable lanes' step and face map, one lane after another in integers: what its kernels
// and its faces kernel share. Included by each of the target's files inside its namespace,
// within its region (lanes/portable/begin.h), after lanes.h. No include guard.
#include "lanes/shared/in_region.h"

constexpr int lane_count = 16;

// (a * s) mod m for m = 2^31 - c: the product is below 2^47, and 2^31 = c modulo m, so one
// fold of the high bits and one subtraction reduce it exactly.
template <const GeneratorComponent& component>
inline uint32_t step(uint32_t s) {
    constexpr auto m = static_cast<uint64_t>(component.modulus);
    constexpr uint64_t c = (uint64_t{1} << 31) - m;
    const uint64_t p = s * static_cast<uint64_t>(component.multiplier);
    const uint64_t r = (p & 0x7FFFFFFF) + (p >> 31) * c;
    return static_cast<uint32_t>(r >= m ? r - m : r);
}

// The combination of both new states, scaled and mapped: multiply, then add, then truncate
// (t is at least 1, so truncation is the floor).
inline int32_t face(uint32_t s1, uint32_t s2, double faces) {
    int32_t z = static_cast<int32_t>(s1 - s2);
    if (z <= 0) z += combination_modulus;
    double u = static_cast<double>(z) * uniform_scale;
    double t = u * faces;
    t = t + 1.0;
    return static_cast<int32_t>(t);
}

struct Lanes {
    uint32_t s1[lane_count];
    uint32_t s2[lane_count];
};

Lanes load(const LaneStates& lanes) {
    Lanes l;
    for (int i = 0; i < lane_count; ++i) {
        l.s1[i] = static_cast<uint32_t>(lanes.s1[i]);
        l.s2[i] = static_cast<uint32_t>(lanes.s2[i]);
    }
    return l;
}

void store(const Lanes& l, LaneStates& lanes) {
    for (int i = 0; i < lane_count; ++i) {
        lanes.s1[i] = static_cast<int32_t>(l.s1[i]);
        lanes.s2[i] = static_cast<int32_t>(l.s2[i]);
    }
}
