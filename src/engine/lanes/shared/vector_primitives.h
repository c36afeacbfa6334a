// What a vector target supplies before the shared loops, each checked here by its type, so
// that a target missing one or with another signature fails to build with the primitive's
// name: its vectors and constants, and one line each of
//   broadcast, hidden_zero, add, sub, mul, larger, floor_of, where_not_negative, truncate,
//   load_states, store_states, store_reals                         over Reals, and
//   broadcast_index, add, multiply, both, larger, times_pair_row, lane_offsets,
//   store_indices, index_pair, transpose                           over Indices,
// and, after vector_loops.h and before vector_kernels.h, its loop for the throws of one die,
// one_die_throws (checked there). Included first by vector_steps.h. Internal to the lanes.
// No include guard.
#include "lanes/shared/in_region.h"

// Whether `name` has exactly the type given after it, a pointer to a function: `name` itself,
// or the one of its overloads that has that type.
#define TUMBRIL_LANES_PRIMITIVE(name, ...)                 \
    static_assert(                                         \
        []<typename Type = __VA_ARGS__>() {                \
            return requires { static_cast<Type>(&name); }; \
        }(),                                               \
        "the target's primitive " #name " is not " #__VA_ARGS__)

// Reals: `width` doubles; Indices: `width` 32-bit integers; the path's lanes in groups of
// `groups_at_once` vectors for the throws of one or two dice, and its cadence.
static_assert(std::is_same_v<decltype(width), const int>, "the target's width is not an int");
static_assert(std::is_same_v<decltype(groups_at_once), const int>,
              "the target's groups_at_once is not an int");
static_assert(std::is_same_v<decltype(reals_between_looks), const int64_t>,
              "the target's reals_between_looks is not an int64_t");
static_assert(sizeof(Reals) == width * sizeof(double), "Reals is not `width` doubles");
static_assert(sizeof(Indices) == width * sizeof(int32_t), "Indices is not `width` int32_t");

TUMBRIL_LANES_PRIMITIVE(broadcast, Reals (*)(double));
TUMBRIL_LANES_PRIMITIVE(hidden_zero, Reals (*)());
TUMBRIL_LANES_PRIMITIVE(add, Reals (*)(Reals, Reals));
TUMBRIL_LANES_PRIMITIVE(sub, Reals (*)(Reals, Reals));
TUMBRIL_LANES_PRIMITIVE(mul, Reals (*)(Reals, Reals));
TUMBRIL_LANES_PRIMITIVE(larger, Reals (*)(Reals, Reals));
TUMBRIL_LANES_PRIMITIVE(floor_of, Reals (*)(Reals));
TUMBRIL_LANES_PRIMITIVE(where_not_negative, Reals (*)(Reals, Reals, Reals));
TUMBRIL_LANES_PRIMITIVE(truncate, Indices (*)(Reals));
TUMBRIL_LANES_PRIMITIVE(load_states, Reals (*)(const int32_t*));
TUMBRIL_LANES_PRIMITIVE(store_states, void (*)(int32_t*, Reals));
TUMBRIL_LANES_PRIMITIVE(store_reals, void (*)(double*, Reals));

TUMBRIL_LANES_PRIMITIVE(broadcast_index, Indices (*)(int32_t));
TUMBRIL_LANES_PRIMITIVE(add, Indices (*)(Indices, Indices));
TUMBRIL_LANES_PRIMITIVE(multiply, Indices (*)(Indices, Indices));
TUMBRIL_LANES_PRIMITIVE(both, Indices (*)(Indices, Indices));
TUMBRIL_LANES_PRIMITIVE(larger, Indices (*)(Indices, Indices));
TUMBRIL_LANES_PRIMITIVE(times_pair_row, Indices (*)(Indices));
TUMBRIL_LANES_PRIMITIVE(lane_offsets, Indices (*)(int, int32_t));
TUMBRIL_LANES_PRIMITIVE(store_indices, void (*)(int32_t*, Indices));
// Each of the vector's pairs of lanes as one 64-bit word.
static_assert(width % 2 == 0, "the target's vectors hold no whole pairs of lanes");
static_assert(
    []<int... pair>(std::integer_sequence<int, pair...>) {
        return (requires { static_cast<uint64_t (*)(Indices)>(&index_pair<pair>); } && ...);
    }(std::make_integer_sequence<int, width / 2>{}),
    "the target's primitive index_pair<0 .. width / 2 - 1> is not uint64_t (*)(Indices)");
TUMBRIL_LANES_PRIMITIVE(transpose, void (*)(Indices (&)[width]));

#undef TUMBRIL_LANES_PRIMITIVE
