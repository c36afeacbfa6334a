// The single-step generator and the face map.
//
// Two multiplicative congruential generators with prime moduli 2147483563 and 2147483399 are
// stepped together and combined by subtraction modulo 2147483562; the 32-bit products follow
// Schrage's decomposition, so no intermediate value leaves the signed 32-bit range.
#include "random/random_source.h"
#include "random/random_source_seam.h"

#include <cmath>

namespace tumbril::engine {

namespace {

int32_t step(int32_t s, const GeneratorComponent& c) {
    const int32_t k = s / c.quotient;
    s = c.multiplier * (s - k * c.quotient) - k * c.remainder;
    return s < 0 ? s + c.modulus : s;
}

double combine(int32_t s1, int32_t s2) {
    int32_t z = s1 - s2;
    if (z <= 0) z += combination_modulus;
    return static_cast<double>(z) * uniform_scale;
}

int32_t seeded_word(uint32_t word, const GeneratorComponent& c) {
    const auto top = static_cast<uint32_t>(c.modulus - 1);
    return static_cast<int32_t>(word == 0 ? top : (word - 1) % top + 1);
}

}  // namespace

void seed(RandomSource& source, uint32_t first, uint32_t second) {
    source.s1 = seeded_word(first, first_component);
    source.s2 = seeded_word(second, second_component);
}

double next_uniform(RandomSource& source) {
    source.s1 = step(source.s1, first_component);
    source.s2 = step(source.s2, second_component);
    return combine(source.s1, source.s2);
}

std::pair<double, double> next_uniform_pair(RandomSource& source) {
    // Both lanes from the current state: one step ahead by the multipliers, two steps ahead by
    // their squares.
    const auto& c1 = first_component;
    const auto& c2 = second_component;
    const int32_t one1 = state_times(source.s1, static_cast<uint64_t>(c1.multiplier), c1);
    const int32_t two1 = state_times(source.s1, static_cast<uint64_t>(c1.multiplier_squared), c1);
    const int32_t one2 = state_times(source.s2, static_cast<uint64_t>(c2.multiplier), c2);
    const int32_t two2 = state_times(source.s2, static_cast<uint64_t>(c2.multiplier_squared), c2);
    source.s1 = two1;
    source.s2 = two2;
    return {combine(one1, one2), combine(two1, two2)};
}

int32_t face_from_uniform(double u, double faces) {
    double t = u * faces;
    t = t + 1.0;
    return static_cast<int32_t>(std::floor(t));
}

bool face_is_floor_plus_one(double faces) {
    const auto scaled = [faces](int32_t z) {
        return static_cast<double>(z) * uniform_scale * faces;
    };
    // u * F only grows with z, so the smallest z that reaches a value tells whether any does.
    for (double power = 1.0; power <= faces; power *= 2) {
        const double below = std::nextafter(power, 0.0);
        int32_t low = 1, high = combination_modulus;
        if (scaled(high) < below) continue;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            if (scaled(middle) >= below)
                high = middle;
            else
                low = middle + 1;
        }
        if (scaled(low) == below) return false;
    }
    return true;
}

void random_throw(RandomSource& source, std::span<int32_t> dice, double faces) {
    const size_t n = dice.size();
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        auto [u, v] = next_uniform_pair(source);
        dice[i] = face_from_uniform(u, faces);
        dice[i + 1] = face_from_uniform(v, faces);
    }
    if (i < n) dice[i] = face_from_uniform(next_uniform(source), faces);
}

}  // namespace tumbril::engine
