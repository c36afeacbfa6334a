// Systematic mode in blocks. Dice 1 .. k (the inner dice, die 1 fastest) run through all their
// F^k combinations in every block of echo lines; the outer dice k + 1 .. N stay fixed within
// a block. So the block is built once, and between blocks only the fields of the outer dice
// that change are rewritten, in every line of the block; the block goes to the system straight
// from memory.
// Each block is tallied in one pass: the inner dice's distributions are known in advance, and
// the outer dice only shift the sum and floor the highest die.
//
// With a face count so large that one round of die 1 does not fit a block (k = 1 and the
// block is a slice of die 1's values), die 1's field is rewritten in every line as well.
#include "systematic/all_combinations.h"
#include "systematic/all_combinations_seam.h"

#include "core/interrupts.h"
#include "core/line_end.h"
#include "engine/powers.h"
#include "systematic/combinations.h"
#include "text/layouts.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tumbril::engine {

namespace {

constexpr int64_t block_limit = 64 * 1024;  // bytes of echo per block; bench/echo_bench.cpp

// The echo's measures come from its layout; the fields below are written four bytes at a time.
namespace echo = text::echo_geometry;
constexpr int columns = echo::columns_per_die;
static_assert(echo::face_width == 3 && columns == 4, "put_field writes a blank and 3 digits");

// The bytes of an echo line of `dice` dice (at most a line's dice), its line end included.
constexpr int64_t echo_line_length(int64_t dice) {
    return columns * dice + std::ssize(core::line_end);
}

// The echo field of one die: a blank and the face right-aligned in three columns, or "***".
void put_field(char* at, int32_t face) {
    if (face >= 1000) {  // beyond three digits
        std::memcpy(at, " ***", columns);
        return;
    }
    at[0] = ' ';
    at[1] = face >= 100 ? static_cast<char>('0' + face / 100) : ' ';
    at[2] = face >= 10 ? static_cast<char>('0' + face / 10 % 10) : ' ';
    at[3] = static_cast<char>('0' + face % 10);
}

struct Enumeration {
    int32_t dice = 0, faces = 0;
    int32_t inner = 0;        // k
    int64_t line_length = 0;  // echo_line_length(N)
    int64_t lines = 0;        // lines in the block
    bool whole = false;       // the block holds every combination of the inner dice
    std::vector<char> block;
    std::vector<int64_t> power;       // h^k for h = 0 .. F (whole blocks only)
    std::vector<int32_t> inner_sums;  // combinations of the inner dice by sum k + i (whole)
    int32_t outer[32] = {};           // faces of dice k + 1 .. N
    int32_t outer_sum = 0, outer_highest = 0;
};

// The one combination of one face (any number of dice, a line's dice to a line) or of no dice.
void echo_all_ones(int32_t dice, core::Destination& out) {
    char line[echo_line_length(echo::dice_per_line)];
    for (int i = 0; i < echo::dice_per_line; ++i) put_field(line + columns * i, 1);
    char* end = line + columns * echo::dice_per_line;
    std::memcpy(end, core::line_end.data(), core::line_end.size());
    int32_t left = dice;
    for (; left > echo::dice_per_line; left -= echo::dice_per_line) {
        out.append(line, sizeof line);
        core::check_interrupt();
    }
    out.append(line, static_cast<size_t>(columns * left));
    out.append(core::line_end.data(), core::line_end.size());
}

// The throw may have hundreds of millions of dice (of one face).
void fill_in_slices(std::span<int32_t> dice, int32_t face) {
    core::in_slices(dice.size(), [&](size_t begin, size_t end) {
        std::fill(dice.data() + begin, dice.data() + end, face);
    });
}

// Rewrites the fields of outer dice 0 .. last, side by side in a line, in every line: one
// pass over the block whatever the number of fields (a 32-bit store for the usual one).
void set_outer_fields(Enumeration& e, int32_t last) {
    char* at = e.block.data() + columns * e.inner;
    char fields[columns * 32];
    for (int32_t i = 0; i <= last; ++i) put_field(fields + columns * i, e.outer[i]);
    const size_t width = columns * static_cast<size_t>(last + 1);
    // Locals, not the record's fields: a store through a char pointer could change those, and
    // they would be read again at every line.
    const int64_t length = e.line_length, lines = e.lines;
    char* const end = at + lines * length;
    if (width == columns) {
        uint32_t field;
        std::memcpy(&field, fields, columns);
        for (char* line = at; line != end; line += length) std::memcpy(line, &field, columns);
        return;
    }
    // Fixed-size copies, which the compiler makes plain stores of (a call to copy a few
    // bytes of varying length cost 8 ms of the 6^9 echo).
    uint32_t field[32];
    std::memcpy(field, fields, width);
    const int32_t count = last + 1;
    for (char* line = at; line != end; line += length)
        for (int32_t i = 0; i < count; ++i) std::memcpy(line + columns * i, &field[i], columns);
}

void prepare(Enumeration& e, int32_t dice, int32_t faces) {
    e.dice = dice;
    e.faces = faces;
    e.line_length = echo_line_length(dice);
    e.inner = echo_block_inner_dice(dice, faces);
    int64_t combinations = 1;
    for (int32_t i = 0; i < e.inner; ++i) combinations *= faces;
    e.whole = e.inner > 0;
    if (!e.whole) {
        e.inner = 1;
        e.lines = std::max<int64_t>(1, block_limit / e.line_length);
    } else {
        e.lines = combinations;
    }
    const int32_t outer_dice = dice - e.inner;
    for (int32_t i = 0; i < outer_dice; ++i) e.outer[i] = 1;
    e.outer_sum = outer_dice;
    e.outer_highest = outer_dice > 0 ? 1 : 0;

    // Every line starts as all ones; whole blocks then hold the inner combinations in order.
    e.block.assign(static_cast<size_t>(e.lines * e.line_length), ' ');
    int32_t inner_faces[32];
    std::fill(inner_faces, inner_faces + e.inner, 1);
    for (int64_t j = 0; j < e.lines; ++j) {
        char* line = e.block.data() + j * e.line_length;
        for (int32_t i = 0; i < dice; ++i)
            put_field(line + columns * i, i < e.inner ? inner_faces[i] : 1);
        std::memcpy(line + columns * dice, core::line_end.data(), core::line_end.size());
        if (e.whole) odometer_step({inner_faces, static_cast<size_t>(e.inner)}, faces);
    }
    if (!e.whole) return;
    e.power.resize(static_cast<size_t>(faces) + 1);
    for (int32_t h = 0; h <= faces; ++h)
        e.power[static_cast<size_t>(h)] = power_up_to(h, e.inner, e.lines);
    // Sums of k dice, one die at a time: each new die spreads every count over F sums.
    e.inner_sums.assign(1, 1);
    for (int32_t i = 0; i < e.inner; ++i) {
        std::vector<int32_t> next(e.inner_sums.size() + static_cast<size_t>(faces) - 1, 0);
        for (size_t s = 0; s < e.inner_sums.size(); ++s)
            for (int32_t f = 0; f < faces; ++f) next[s + static_cast<size_t>(f)] += e.inner_sums[s];
        e.inner_sums.swap(next);
    }
}

// Counts the block's combinations: with the outer dice at highest M, an inner part with
// highest h gives the throw max(h, M); there are h^k - (h - 1)^k inner parts with highest h.
void tally_block(const Enumeration& e, HighestDieCounts& by_highest,
                 std::span<int32_t> sum_counts) {
    const int32_t m = e.outer_highest;
    int32_t* highest = by_highest.span().data();
    int32_t* sums = sum_counts.data() + (e.outer_sum + e.inner - e.dice);  // inner sum k
    if (e.whole) {
        if (m > 0) highest[m - 1] += static_cast<int32_t>(e.power[static_cast<size_t>(m)]);
        for (size_t h = static_cast<size_t>(m) + 1; h <= static_cast<size_t>(e.faces); ++h)
            highest[h - 1] += static_cast<int32_t>(e.power[h] - e.power[h - 1]);
        for (size_t s = 0; s < e.inner_sums.size(); ++s) sums[s] += e.inner_sums[s];
    } else {  // one inner die: each face once
        if (m > 0) highest[m - 1] += m;
        // Up to hundreds of millions of faces: in slices, between looks at the interrupt flag.
        const auto faces = static_cast<size_t>(e.faces);
        const auto lowest = static_cast<size_t>(m);
        core::in_slices(faces - lowest, [&](size_t begin, size_t end) {
            for (size_t h = lowest + begin; h < lowest + end; ++h) ++highest[h];
        });
        core::in_slices(faces, [&](size_t begin, size_t end) {
            for (size_t s = begin; s < end; ++s) ++sums[s];
        });
    }
}

void echo_block(Enumeration& e, core::Destination& out) {
    if (e.whole) {
        out.write_direct(e.block.data(), static_cast<size_t>(e.lines * e.line_length));
        return;
    }
    for (int64_t first = 1; first <= e.faces; first += e.lines) {
        const int64_t count = std::min<int64_t>(e.lines, e.faces - first + 1);
        for (int64_t j = 0; j < count; ++j)
            put_field(e.block.data() + j * e.line_length, static_cast<int32_t>(first + j));
        out.write_direct(e.block.data(), static_cast<size_t>(count * e.line_length));
        core::check_interrupt();
    }
}

// The next combination of the outer dice, rewriting the fields that change; false after the
// last one.
bool next_outer(Enumeration& e) {
    const int32_t outer_dice = e.dice - e.inner;
    const int32_t raised = odometer_step({e.outer, static_cast<size_t>(outer_dice)}, e.faces);
    if (raised == outer_dice) return false;
    set_outer_fields(e, raised);
    e.outer_sum += 1 - raised * (e.faces - 1);
    e.outer_highest = *std::max_element(e.outer, e.outer + outer_dice);
    return true;
}

}  // namespace

int32_t echo_block_inner_dice(int32_t dice, int32_t faces) {
    const int64_t line_length = echo_line_length(dice);
    int64_t combinations = 1;
    int32_t inner = 0;
    while (inner < dice && combinations * faces * line_length <= block_limit) {
        combinations *= faces;
        ++inner;
    }
    return inner;
}

void all_combinations(HighestDieCounts& highest, std::span<int32_t> sums, std::span<int32_t> dice,
                      int32_t face_count, core::Destination& out) {
    const auto n = static_cast<int32_t>(dice.size());
    if (n == 0 || face_count == 1) {
        fill_in_slices(dice, 1);
        if (n == 0)
            out.append(core::line_end.data(), core::line_end.size());
        else
            echo_all_ones(n, out);
        if (n > 0) ++highest.of(1);
        ++sums[0];
        return;
    }
    Enumeration e;
    prepare(e, n, face_count);
    do {
        tally_block(e, highest, sums);
        echo_block(e, out);
        core::check_interrupt();
    } while (next_outer(e));
    fill_in_slices(dice, face_count);
}

}  // namespace tumbril::engine
