// The random source: the combined multiplicative congruential generator of L'Ecuyer (1988).
// Two multiplicative generators with prime moduli are stepped together and combined by
// subtraction; the real is the combination times a fixed scale. Every value is fixed bit for
// bit on any processor with IEEE 754 doubles.
#ifndef TUMBRIL_ENGINE_RANDOM_SOURCE_H
#define TUMBRIL_ENGINE_RANDOM_SOURCE_H

#include <cstdint>
#include <span>
#include <utility>

namespace tumbril::engine {

// One component generator: s = a * s mod m. The quotient and remainder of m by a serve the
// 32-bit form of the step (Schrage's decomposition); the squared multiplier steps twice.
struct GeneratorComponent {
    int32_t modulus;
    int32_t multiplier;
    int32_t quotient;            // m div a
    int32_t remainder;           // m mod a
    int32_t multiplier_squared;  // a^2 mod m
};
inline constexpr GeneratorComponent first_component{2147483563, 40014, 53668, 12211, 1601120196};
inline constexpr GeneratorComponent second_component{2147483399, 40692, 52774, 3791, 1655838864};
static_assert(first_component.quotient == first_component.modulus / first_component.multiplier);
static_assert(first_component.remainder == first_component.modulus % first_component.multiplier);
static_assert(second_component.quotient == second_component.modulus / second_component.multiplier);
static_assert(second_component.remainder == second_component.modulus % second_component.multiplier);
static_assert(first_component.multiplier_squared == int64_t{first_component.multiplier} *
                                                        first_component.multiplier %
                                                        first_component.modulus);
static_assert(second_component.multiplier_squared == int64_t{second_component.multiplier} *
                                                         second_component.multiplier %
                                                         second_component.modulus);
// x mod m for a component's modulus m = 2^31 - c and any x below 2^62: 2^31 is c modulo m,
// so the high bits fold down twice, and one subtraction finishes. No division.
inline uint32_t reduce(uint64_t x, const GeneratorComponent& component) {
    const auto m = static_cast<uint64_t>(component.modulus);
    const uint64_t c = (uint64_t{1} << 31) - m;
    x = (x & 0x7FFFFFFF) + (x >> 31) * c;
    x = (x & 0x7FFFFFFF) + (x >> 31) * c;
    return static_cast<uint32_t>(x >= m ? x - m : x);
}
// A state times a factor below the modulus, modulo the component's modulus: the state that
// many steps on, when the factor is a power of the multiplier.
inline int32_t state_times(int32_t state, uint64_t factor, const GeneratorComponent& component) {
    return static_cast<int32_t>(reduce(static_cast<uint64_t>(state) * factor, component));
}

// The combination z = s1 - s2 lies in 1 .. 2147483562, one less than the first modulus.
inline constexpr int32_t combination_modulus = first_component.modulus - 1;
// The multiplier of z: the double nearest to 4.65661305739176e-10, nine units in the last
// place below 1 / 2147483563 (not the double nearest to that quotient).
inline constexpr double uniform_scale = 0x1.000000a9ffffep-31;

struct RandomSource {
    int32_t s1 = first_component.modulus - 1;
    int32_t s2 = second_component.modulus - 1;
};

// Sets the state from two 32-bit words (0 in a word keeps that word's starting state).
void seed(RandomSource& source, uint32_t first, uint32_t second);
// One step: the next real, strictly between 0 and 1.
double next_uniform(RandomSource& source);
// The face 1 .. F for a real u, with `faces` = F as a double: floor(u * F + 1), never fused.
int32_t face_from_uniform(double u, double faces);
// Whether floor(u * F) + 1 is that face for every real u the source yields. The addition of
// 1.0 rounds up to the next integer only where u * F is the double just below a power of two,
// 2^k - 2^(k - 53) for k >= 0; this looks for such a product, some thousand face maps. False
// for a rare F: the smallest is 26376439.
bool face_is_floor_plus_one(double faces);
// Fills every die of the throw from successive reals, die 1 first.
void random_throw(RandomSource& source, std::span<int32_t> dice, double faces);

}  // namespace tumbril::engine

#endif
