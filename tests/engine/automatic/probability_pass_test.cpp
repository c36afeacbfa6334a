// Automatic mode's one pass over the tables against the plain steps it replaces: the
// probabilities of compute_probabilities and the changes of largest_changes, bit for bit, on
// every path of the lanes; and whole courses of checks, the pass with its swap against the
// plain checks with their copies.
#include "automatic/probability_pass.h"
#include "automatic/convergence_seam.h"
#include "captured_output.h"
#include "engine_fixture.h"
#include "tables/highest_die_counts_seam.h"
#include "tables/tallies_seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace tumbril::core;
using namespace tumbril::engine;

namespace {

std::vector<uint64_t> bits(const std::vector<double>& values) {
    std::vector<uint64_t> out;
    for (double v : values) out.push_back(std::bit_cast<uint64_t>(v));
    return out;
}

// Counts of every size up to a few vectors past the widest, so that every tail length of
// every path's kernel runs (the AVX-512 one emulated where the processor lacks it), with
// previous tables that hold numbers, zeros and not-numbers.
TEST(ProbabilityPass, MatchesTheDivisionsAndTheLargestDifference) {
    std::mt19937_64 random(5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const LanePath* path : available_paths()) {
        const char* name = lane_path_name(*path);
        for (size_t size :
             std::initializer_list<size_t>{0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 1001}) {
            for (int32_t t : {1, 3, 2000, 49999, 2147483647, 0, -5}) {
                std::vector<int32_t> counts(size);
                std::vector<double> previous(size), plain(size), fast(size, -1.0);
                for (size_t i = 0; i < size; ++i) {
                    counts[i] = static_cast<int32_t>(random() % 3000);
                    const uint64_t kind = random() % 8;
                    previous[i] = kind == 0   ? nan
                                  : kind == 1 ? 0.0
                                              : 0.001 * static_cast<double>(random() % 1000);
                }
                double largest = 0.0;
                for (size_t i = 0; i < size; ++i) {
                    plain[i] = static_cast<double>(counts[i]) / static_cast<double>(t);
                    const double d = std::fabs(plain[i] - previous[i]);
                    if (d > largest) largest = d;
                }
                const double found = path->kernels.probabilities(counts.data(), fast.data(),
                                                                 previous.data(), t, 0, size);
                EXPECT_EQ(bits(fast), bits(plain)) << name << " size " << size;
                EXPECT_EQ(std::bit_cast<uint64_t>(found), std::bit_cast<uint64_t>(largest))
                    << name << " size " << size << " t " << t;
                std::vector<double> alone(size, -1.0);
                EXPECT_EQ(
                    path->kernels.probabilities(counts.data(), alone.data(), nullptr, t, 0, size),
                    0.0);
                EXPECT_EQ(bits(alone), bits(plain));
            }
        }
    }
}

// The at-least kernel against the plain suffix sums and their divisions: every size up to a
// few vectors past the widest, started from throws above the range and ending with the range's
// own added; previous tables of numbers, zeros and not-numbers, compared or not.
TEST(ProbabilityPass, AtLeastKernelMatchesTheSuffixSumsDivided) {
    std::mt19937_64 random(11);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const LanePath* path : available_paths()) {
        const char* name = lane_path_name(*path);
        for (size_t size : std::initializer_list<size_t>{0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 23, 31,
                                                         32, 33, 47, 100, 1001}) {
            for (int32_t above : {0, 1, 123456}) {
                const size_t begin = size % 3, end = begin + size;  // ranges not at 0 too
                std::vector<int32_t> highest(end + 2);
                std::vector<double> previous(end + 2), plain(end + 2, -1.0);
                for (size_t i = 0; i < highest.size(); ++i) {
                    highest[i] = static_cast<int32_t>(random() % 3000);
                    const uint64_t kind = random() % 8;
                    previous[i] = kind == 0   ? nan
                                  : kind == 1 ? 0.0
                                              : 0.001 * static_cast<double>(random() % 1000);
                }
                const double t = 1e7 + static_cast<double>(size);
                double largest = 0.0;
                int32_t expected_above = above;
                for (size_t k = end; k-- > begin;) {
                    expected_above += highest[k];
                    plain[k] = static_cast<double>(expected_above) / t;
                    const double d = std::fabs(plain[k] - previous[k]);
                    if (d > largest) largest = d;
                }
                std::vector<double> fast(end + 2, -1.0), alone(end + 2, -1.0);
                int32_t found_above = above;
                const double found = path->kernels.at_least_probabilities(
                    highest.data(), fast.data(), previous.data(), t, begin, end, found_above);
                EXPECT_EQ(bits(fast), bits(plain)) << name << " size " << size;
                EXPECT_EQ(std::bit_cast<uint64_t>(found), std::bit_cast<uint64_t>(largest))
                    << name << " size " << size;
                EXPECT_EQ(found_above, expected_above) << name << " size " << size;
                int32_t alone_above = above;
                EXPECT_EQ(path->kernels.at_least_probabilities(highest.data(), alone.data(),
                                                               nullptr, t, begin, end, alone_above),
                          0.0);
                EXPECT_EQ(bits(alone), bits(plain)) << name << " size " << size;
                EXPECT_EQ(alone_above, expected_above);
            }
        }
    }
}

// A range inside the table is the only part written, and the one largest change found.
TEST(ProbabilityPass, TouchesOnlyItsRange) {
    for (const LanePath* path : available_paths()) {
        std::vector<int32_t> counts(40, 3);
        counts[2] = 100;  // outside the range: its change must not count
        std::vector<double> previous(40, 0.0), out(40, -1.0);
        const double found =
            path->kernels.probabilities(counts.data(), out.data(), previous.data(), 4, 5, 37);
        EXPECT_EQ(found, 0.75);
        for (size_t i = 0; i < 40; ++i) EXPECT_EQ(out[i], i >= 5 && i < 37 ? 0.75 : -1.0) << i;
    }
}

// The engine's course of checks: batches whose counts grow, checked by the pass and its swap,
// against compute_probabilities and the plain check with its copies, on tables of two dice.
// The lines, the windows, the decisions and the final tables must be the same; the pass must
// measure nothing at check 1, and find the previous tables still zero at check 2.
TEST(ProbabilityPass, CourseOfChecksMatchesThePlainOne) {
    for (int32_t faces : {1, 6, 40}) {
        for (const LanePath* path : available_paths()) {
            RunSettings settings = EngineFixture::settings_for(Mode::statistical, 2, faces, true);
            MemoryBudget budget = unlimited_memory_budget();
            Workers workers(budget);
            RunTables fast = allocate_run_tables(settings, budget);
            RunTables plain = allocate_run_tables(settings, budget);
            CapturedOutput fast_console, plain_console;
            Convergence fast_state{0, {1, batch_size}}, plain_state{0, {1, batch_size}};
            std::mt19937_64 random(static_cast<uint64_t>(faces));
            bool fast_goes_on = true, plain_goes_on = true;
            int checks = 0;
            while (fast_goes_on && plain_goes_on && checks < 400) {
                // The throws of the window, the same in both.
                for (int64_t throw_number = fast_state.batch.first;
                     throw_number <= fast_state.batch.last; ++throw_number) {
                    const auto a =
                        static_cast<int32_t>(random() % static_cast<uint64_t>(faces)) + 1;
                    const auto b =
                        static_cast<int32_t>(random() % static_cast<uint64_t>(faces)) + 1;
                    const int32_t dice[] = {a, b};
                    tally_throw(fast.tallies, dice);
                    tally_throw(plain.tallies, dice);
                }
                const bool compares = check_compares(settings, fast_state);
                EXPECT_EQ(compares, checks > 0);
                if (checks == 1) {
                    for (double p : fast.tallies.previous_sum_probabilities.span())
                        EXPECT_EQ(p, 0.0) << "previous tables are zero at check 2";
                }
                const TableChanges changes = probabilities_with_changes(
                    fast.tallies, fast_state.batch.last, compares, *path, workers, {});
                if (!compares) {
                    EXPECT_EQ(changes.at_least, 0.0);
                }
                compute_probabilities(plain.tallies, plain_state.batch.last);
                if (compares) {
                    const TableChanges expected = largest_changes(plain.tallies);
                    EXPECT_EQ(changes.at_least, expected.at_least);
                    EXPECT_EQ(changes.sums, expected.sums);
                }
                fast_goes_on =
                    check_convergence(settings, fast_state, fast.tallies, fast_console.out,
                                      changes) == Check::another_batch_due;
                plain_goes_on = check_convergence(settings, plain_state, plain.tallies,
                                                  plain_console.out) == Check::another_batch_due;
                EXPECT_EQ(fast_goes_on, plain_goes_on);
                EXPECT_EQ(fast_state.iteration, plain_state.iteration);
                EXPECT_EQ(fast_state.batch.first, plain_state.batch.first);
                EXPECT_EQ(fast_state.batch.last, plain_state.batch.last);
                ++checks;
            }
            EXPECT_FALSE(fast_goes_on) << "settles within the checks";
            EXPECT_GT(checks, 2);
            EXPECT_EQ(fast_console.take(), plain_console.take());
            EXPECT_EQ(EngineFixture::copy(fast.tallies.sum_probabilities),
                      EngineFixture::copy(plain.tallies.sum_probabilities));
            EXPECT_EQ(EngineFixture::copy(fast.tallies.at_least_probabilities),
                      EngineFixture::copy(plain.tallies.at_least_probabilities));
            if (HasFailure()) FAIL() << "faces " << faces << " " << lane_path_name(*path);
        }
    }
}

}  // namespace

namespace {

// Tables large enough to be cut among threads: every share's probabilities and the largest
// change of each table, whichever share holds it, as on one thread.
TEST(ProbabilityPass, CutAmongThreadsAsOnOne) {
    RunSettings settings = EngineFixture::settings_for(Mode::statistical, 2, 70001, true);
    MemoryBudget budget = unlimited_memory_budget();
    RunTables one = allocate_run_tables(settings, budget);
    std::mt19937_64 random(9);
    for (int32_t& c : one.tallies.sum_counts.span()) c = static_cast<int32_t>(random() % 50);
    // At-least counts of any values, as counts by highest die.
    std::vector<int32_t> at_least_counts(one.tallies.highest_die_counts.size());
    for (int32_t& c : at_least_counts) c = static_cast<int32_t>(random() % 50);
    for (double& p : one.tallies.previous_sum_probabilities.span())
        p = 1e-6 * static_cast<double>(random() % 1000);
    for (double& p : one.tallies.previous_at_least_probabilities.span())
        p = 1e-6 * static_cast<double>(random() % 1000);
    // The largest change of the sums in the first share, of the at-least table in the last.
    one.tallies.sum_counts[3] = 99999;
    at_least_counts[at_least_counts.size() - 2] = 88888;
    std::ranges::copy(at_least_counts, one.tallies.highest_die_counts.span().begin());
    at_least_to_highest(one.tallies.highest_die_counts.span());
    // What the plain steps give: each at-least count divided, the largest change.
    std::vector<double> plain_at_least;
    double plain_largest = 0.0;
    for (size_t k = 0; k < at_least_counts.size(); ++k) {
        plain_at_least.push_back(at_least_counts[k] / 10000.0);
        plain_largest = std::max(
            plain_largest,
            std::fabs(plain_at_least.back() - one.tallies.previous_at_least_probabilities[k]));
    }
    Workers single(budget);
    const TableChanges expected =
        probabilities_with_changes(one.tallies, 10000, true, portable::lane_path, single, {});
    const std::vector<double> sums = EngineFixture::copy(one.tallies.sum_probabilities);
    const std::vector<double> at_least = EngineFixture::copy(one.tallies.at_least_probabilities);
    EXPECT_EQ(expected.sums, 99999.0 / 10000.0 - one.tallies.previous_sum_probabilities[3]);
    EXPECT_EQ(at_least, plain_at_least);
    EXPECT_EQ(expected.at_least, plain_largest);
    for (int threads : {2, 3, 7}) {
        Workers workers(budget);
        for (double& p : one.tallies.sum_probabilities.span()) p = -1.0;
        for (double& p : one.tallies.at_least_probabilities.span()) p = -1.0;
        const TableChanges got =
            probabilities_with_changes(one.tallies, 10000, true, portable::lane_path, workers,
                                       {.limit = threads, .table_entries_per_thread = 1});
        EXPECT_EQ(got.sums, expected.sums) << threads;
        EXPECT_EQ(got.at_least, expected.at_least) << threads;
        EXPECT_EQ(EngineFixture::copy(one.tallies.sum_probabilities), sums) << threads;
        EXPECT_EQ(EngineFixture::copy(one.tallies.at_least_probabilities), at_least) << threads;
    }
}

// At the last batch that fits in 32 bits the check stops with the limit line before the tables
// move: the results are the current tables, not the previous ones.
TEST(ProbabilityPass, LimitLineLeavesTheCurrentTables) {
    RunSettings settings = EngineFixture::settings_for(Mode::statistical, 1, 2, true);
    MemoryBudget budget = unlimited_memory_budget();
    RunTables tables = allocate_run_tables(settings, budget);
    tables.tallies.at_least_probabilities[0] = 1.0;
    tables.tallies.at_least_probabilities[1] = 0.5;
    CapturedOutput console;
    Convergence state{214748, {2147470001, 2147480000}};
    EXPECT_FALSE(check_convergence(settings, state, tables.tallies, console.out,
                                   TableChanges{0.5, 0.0}) == Check::another_batch_due);
    EXPECT_EQ(EngineFixture::copy(tables.tallies.at_least_probabilities),
              (std::vector<double>{1.0, 0.5}));
    EXPECT_EQ(state.batch.last, 2147480000);
    EXPECT_NE(console.take().find("2147483647"), std::string::npos);
}

}  // namespace
