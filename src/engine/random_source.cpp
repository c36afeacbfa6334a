// The single-step generator and the face map.
//
// Two multiplicative congruential generators with prime moduli 2147483563 and 2147483399 are
// stepped together and combined by subtraction modulo 2147483562; the 32-bit products follow
// Schrage's decomposition, so no intermediate value leaves the signed 32-bit range.
#include "engine/engine.h"

#include <cmath>

namespace {

constexpr int32_t m1 = 2147483563, a1 = 40014, q1 = 53668, r1 = 12211;
constexpr int32_t m2 = 2147483399, a2 = 40692, q2 = 52774, r2 = 3791;
constexpr int32_t combination_modulus = 2147483562;

int32_t step(int32_t s, int32_t m, int32_t a, int32_t q, int32_t r) {
    int32_t k = s / q;
    s = a * (s - k * q) - k * r;
    return s < 0 ? s + m : s;
}

double combine(int32_t s1, int32_t s2) {
    int32_t z = s1 - s2;
    if (z <= 0) z += combination_modulus;
    return static_cast<double>(z) * uniform_scale;
}

// x mod (2^31 - c) for x < 2^62, by folding the high bits twice.
uint64_t reduce(uint64_t x, uint64_t c) {
    const uint64_t m = (uint64_t{1} << 31) - c;
    x = (x & 0x7FFFFFFF) + (x >> 31) * c;
    x = (x & 0x7FFFFFFF) + (x >> 31) * c;
    return x >= m ? x - m : x;
}

}  // namespace

void seed(RandomSource& source, uint32_t first, uint32_t second) {
    source.s1 = first == 0 ? 2147483562 : static_cast<int32_t>((first - 1) % 2147483562u + 1);
    source.s2 = second == 0 ? 2147483398 : static_cast<int32_t>((second - 1) % 2147483398u + 1);
}

double next_uniform(RandomSource& source) {
    source.s1 = step(source.s1, m1, a1, q1, r1);
    source.s2 = step(source.s2, m2, a2, q2, r2);
    return combine(source.s1, source.s2);
}

std::pair<double, double> next_uniform_pair(RandomSource& source) {
    // Both lanes from the current state: one step ahead, and two steps ahead by the squared
    // multipliers 40014^2 mod m1 and 40692^2 mod m2.
    uint64_t s1 = static_cast<uint64_t>(source.s1), s2 = static_cast<uint64_t>(source.s2);
    auto one1 = static_cast<int32_t>(reduce(s1 * 40014u, 85));
    auto two1 = static_cast<int32_t>(reduce(s1 * 1601120196u, 85));
    auto one2 = static_cast<int32_t>(reduce(s2 * 40692u, 249));
    auto two2 = static_cast<int32_t>(reduce(s2 * 1655838864u, 249));
    source.s1 = two1;
    source.s2 = two2;
    return {combine(one1, one2), combine(two1, two2)};
}

int32_t face_from_uniform(double u, double faces) {
    double t = u * faces;
    t = t + 1.0;
    return static_cast<int32_t>(std::floor(t));
}

void random_throw(RandomSource& source, DiceThrow& dice, double faces) {
    int32_t n = dice.dice_count;
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        auto [u, v] = next_uniform_pair(source);
        dice.faces[i] = face_from_uniform(u, faces);
        dice.faces[i + 1] = face_from_uniform(v, faces);
    }
    if (i < n) dice.faces[i] = face_from_uniform(next_uniform(source), faces);
}
