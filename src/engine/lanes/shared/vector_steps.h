// The steps and face maps of the vector lanes, which no instruction set changes, written once
// over the target's primitives (vector_primitives.h): each vector target's file includes this
// header inside its own namespace and its region (lanes/<target>/begin.h), after its
// primitives, and so compiles the steps under its own attributes and over its own vectors
// (the habit of a generic file included once per target). Internal to the lanes.
//
// One step of a component: p = a * s is below 2^47, exact; q = floor(s * (a / m)) is
// floor(p / m) itself, since s * (a / m) is below 2^16 and within 2^-36 of p / m, while p / m
// (m prime, s and a below m) is at least 1 / m > 2^-31 away from every integer; so
// r = p - q * m is exact and is the new state, 1 .. m - 1. The chain from one state to the
// next is four operations long and nothing needs correcting afterwards.
//
// No include guard: included once in each target's file.
#include "lanes/shared/in_region.h"
#include "lanes/shared/vector_primitives.h"

// Four vectors of `width` lanes per component.
constexpr int groups = 4;
constexpr int lane_count = groups * width;
static_assert(lane_count <= most_lanes && groups % groups_at_once == 0);

// The constants of the step and the face map, each in every lane.
struct Constants {
    Reals a1, ratio1, m1, a2, ratio2, m2, combination, scale, faces, one, zero;
};

TUMBRIL_LANES_INLINE Constants constants(double faces) {
    constexpr double a1 = first_component.multiplier, m1 = first_component.modulus;
    constexpr double a2 = second_component.multiplier, m2 = second_component.modulus;
    return {broadcast(a1),
            broadcast(a1 / m1),
            broadcast(m1),
            broadcast(a2),
            broadcast(a2 / m2),
            broadcast(m2),
            broadcast(combination_modulus),
            broadcast(uniform_scale),
            broadcast(faces),
            broadcast(1.0),
            hidden_zero()};
}

// The next state, a * s modulo m.
TUMBRIL_LANES_INLINE Reals mod_step(Reals s, Reals a, Reals ratio, Reals m) {
    const Reals p = mul(s, a);
    const Reals q = floor_of(mul(s, ratio));
    return sub(p, mul(q, m));
}

// The face maps of `width` lanes before the floor and the 1.0, from their new states:
// z = s1 - s2 (plus the combination modulus when not positive), u = z * scale, then t = u * F,
// each rounded on its own. t is positive, so truncation is the floor, and the face is
// floor(t) + 1 (face_is_floor_plus_one): the throws count faces less one and leave the one to
// the offsets of their tables.
TUMBRIL_LANES_INLINE Reals scaled_face(Reals s1, Reals s2, const Constants& k) {
    // From d = s2 - s1 = -z: z is 0 - d where d is negative, else 2147483562 - d. A zero d is
    // +0.0, not negative, so z = 0 takes the correction as it must.
    const Reals d = sub(s2, s1);
    const Reals z = sub(where_not_negative(d, k.combination, k.zero), d);
    return mul(mul(z, k.scale), k.faces);
}

// The faces themselves, through t + 1.0 as the single step has it.
TUMBRIL_LANES_INLINE Indices face(Reals s1, Reals s2, const Constants& k) {
    return truncate(add(scaled_face(s1, s2, k), k.one));
}

struct VectorLanes {
    Reals s1[groups], s2[groups];
};

TUMBRIL_LANES_INLINE VectorLanes load(const LaneStates& lanes) {
    VectorLanes v;
    for (int g = 0; g < groups; ++g) {
        v.s1[g] = load_states(lanes.s1 + width * g);
        v.s2[g] = load_states(lanes.s2 + width * g);
    }
    return v;
}

TUMBRIL_LANES_INLINE void store(const VectorLanes& v, LaneStates& lanes) {
    for (int g = 0; g < groups; ++g) {
        store_states(lanes.s1 + width * g, v.s1[g]);
        store_states(lanes.s2 + width * g, v.s2[g]);
    }
}

// One die for a group: the step, then the throw's highest die and sum so far, less one a
// die, both kept as doubles (exact integers). The floor is monotonic, so the highest die is
// the floor of the largest scaled face, taken once per throw.
TUMBRIL_LANES_INLINE void throw_die(Reals& s1, Reals& s2, Reals& highest, Reals& sum,
                                    const Constants& k) {
    s1 = mod_step(s1, k.a1, k.ratio1, k.m1);
    s2 = mod_step(s2, k.a2, k.ratio2, k.m2);
    const Reals t = scaled_face(s1, s2, k);
    highest = larger(highest, t);
    sum = add(sum, floor_of(t));
}
