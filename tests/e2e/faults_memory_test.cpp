// Memory faults: arrays of 2^32 bytes or more (179), arrays beyond what the process may have
// (41, with both header lines kept: under an address-space limit or its own control group's
// limit) and an answer line longer than the memory left (41).
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The sanitizers reserve terabytes of address space up front, so a process under them cannot
// run with an address-space limit at all; under emulation the limit binds the emulator.
#ifdef TUMBRIL_SANITIZED
#define SKIP_WITHOUT_ADDRESS_LIMITS() GTEST_SKIP() << "no address-space limit under the sanitizers"
#else
#define SKIP_WITHOUT_ADDRESS_LIMITS() \
    if (under_emulation())            \
    GTEST_SKIP() << "under emulation an address-space limit binds the emulator, not the program"
#endif

// Runs under an address-space limit.
RunOptions address_space_limit(long bytes) {
    RunOptions options;
    options.address_space_limit = bytes;
    return options;
}

void expect_headers_only(const TempDir& dir) {
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), sum_header);
}

// Arrays beyond a 512 MB limit: 10^8 faces need 400 MB of counts and 800 MB of
// probabilities, so the second array fails; 4 * 10^8 faces need 1.6 GB of counts already; a
// throw of 2^30 - 1 dice, one element short of 2^32 bytes, is weighed like any other array.
// Memory the process cannot have is reported as 41, never left to the system's killer.
// The answers of a run one after the other, an empty one as "-": short enough for a test's line.
void print_answers(const std::string& input, std::ostream* os) {
    *os << "answers";
    for (size_t at = 0, end; (end = input.find('\n', at)) != std::string::npos; at = end + 1)
        *os << " " << (end == at ? "-" : input.substr(at, end - at));
}

struct LimitCase {
    const char* name;
    std::string input;
    std::string out;
};

void PrintTo(const LimitCase& c, std::ostream* os) { print_answers(c.input, os); }

class AddressSpaceLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(AddressSpaceLimit, ArraysBeyondItAre41WithBothHeaders) {
    SKIP_WITHOUT_ADDRESS_LIMITS();
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, GetParam().input, address_space_limit(512L << 20));
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, out_of_memory_report);
    EXPECT_EQ(run.exit_status, 41);
    EXPECT_EQ(run.term_signal, 0);
    expect_headers_only(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Arrays, AddressSpaceLimit,
    testing::Values(LimitCase{"ManyFaces", "1\n1\n100000000\n", systematic_dialogue},
                    LimitCase{"CountsAloneBeyondIt", "1\n1\n400000000\n", systematic_dialogue},
                    LimitCase{"ThrowJustBelow4GiB", "0\n\n-5\n1073741823\n1\n",
                              statistical_dialogue}),
    [](const auto& test) { return std::string(test.param.name); });

// A limit on the process's own control group bounds the arrays as the address space does: the
// 400 MB of counts of 10^8 faces are beyond a group of 256 MB, though the machine has them.
TEST(MemoryLimit, ArraysBeyondTheOwnGroupsLimitAre41WithBothHeaders) {
    TempDir dir;
    RunOptions options;
    options.memory_group_limit = 256L << 20;
    ProgramRun run = run_with_input(dir.path, "1\n1\n100000000\n", options);
    if (run.exit_status == 125 && run.out.empty())
        GTEST_SKIP() << "no private mount namespace for a limited group here";
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_EQ(run.err, out_of_memory_report);
    EXPECT_EQ(run.exit_status, 41);
    EXPECT_EQ(run.term_signal, 0);
    expect_headers_only(dir);
}

// A reply that never ends its line grows the reader's buffer; the program must report 41
// instead of dying of a failed allocation.
TEST(MemoryLimit, AnswerLineLongerThanTheMemoryLeftIs41) {
    SKIP_WITHOUT_ADDRESS_LIMITS();
    TempDir dir;
    ProgramRun run =
        run_with_input(dir.path, std::string(100 << 20, ' '), address_space_limit(128L << 20));
    EXPECT_EQ(run.out, banner + mode_prompt);
    EXPECT_EQ(run.err, out_of_memory_report);
    EXPECT_EQ(run.exit_status, 41);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
}

// The memory the system has available bounds the run as well, though no limit of the process
// is near: the arrays of one die of 200000 faces are beyond what 70 MiB leave once the
// program's own margin is kept, and so is the growth of an answer line of 64 MiB with no line
// feed beyond 100 MiB (the line would otherwise be read to its end and refused as an answer).
TEST(MemoryLimit, SystemsAvailableMemoryBoundsTheArraysAndTheAnswerLine) {
    struct Case {
        const char* what;
        long available;
        std::string input, out;
        bool both_headers;  // the run got as far as the files
    };
    const Case cases[] = {
        {"arrays", 70L << 20, "1\n1\n200000\n", systematic_dialogue, true},
        {"answer line", 100L << 20, std::string(64 << 20, ' '), banner + mode_prompt, false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        RunOptions options;
        options.system_memory_available = c.available;
        ProgramRun run = run_with_input(dir.path, c.input, options);
        if (run.exit_status == 125 && run.out.empty())
            GTEST_SKIP() << "no private mount namespace to cover /proc/meminfo in here";
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, out_of_memory_report) << c.what;
        EXPECT_EQ(run.exit_status, 41) << c.what;
        EXPECT_EQ(run.term_signal, 0) << c.what;
        if (c.both_headers) {
            expect_headers_only(dir);
        } else {
            EXPECT_FALSE(file_exists(dir.file("results.txt"))) << c.what;
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            EXPECT_NE(entry.path().filename().string().rfind("meminfo", 0), 0u)
                << "the copy of the system's file left behind";
    }
}

// Sizes of 2^32 bytes or more are refused by their size alone, in the arrays' order. Such
// answers are not refused by the dialogue: the allocation reports them, after both files got
// their header lines.
struct SizeCase {
    const char* name;
    std::string input;
    std::string out;
};

void PrintTo(const SizeCase& c, std::ostream* os) { print_answers(c.input, os); }

class ArraySize : public testing::TestWithParam<SizeCase> {};

TEST_P(ArraySize, At4GiBIs179WithBothHeaders) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, GetParam().input);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, array_too_large_report);
    EXPECT_EQ(run.exit_status, 179);
    expect_headers_only(dir);
}

INSTANTIATE_TEST_SUITE_P(Arrays, ArraySize,
                         testing::Values(
                             // The throw itself: 2^30 dice of 4 bytes.
                             SizeCase{"DiceOf4Bytes", "1\n1073741824\n1\n", systematic_dialogue},
                             // The at-least counts: 2^30 faces of 4 bytes, after an 8-byte throw;
                             // in statistical mode as well.
                             SizeCase{"CountsOf4Bytes", "1\n2\n1073741824\n", systematic_dialogue},
                             SizeCase{"CountsOf4BytesInStatisticalMode", "0\n\n10\n2\n1073741824\n",
                                      statistical_dialogue},
                             // The most faces there can be.
                             SizeCase{"CountsOf2147483647Faces", "1\n2\n2147483647\n",
                                      systematic_dialogue}),
                         [](const auto& test) { return std::string(test.param.name); });

// One element below 2^32 bytes is allocated when the memory is there (41 when it is not); the
// next array, of 8-byte elements, then reaches 2^32 and ends the run with 179.
TEST(ArraySize, JustBelow4GiBIsAllocatedAndTheNextArrayIs179) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n1\n1073741823\n");
    EXPECT_EQ(run.out, systematic_dialogue);
    if (run.exit_status == 41) {
        EXPECT_EQ(run.err, out_of_memory_report);
    } else {
        EXPECT_EQ(run.err, array_too_large_report);
        EXPECT_EQ(run.exit_status, 179);
    }
    expect_headers_only(dir);
}

// 2^29 faces: the at-least probabilities reach 2^32 bytes, so the run ends with 179 (41 when
// even the counts before them cannot be had), however many dice make dice x faces pass the
// 32-bit range; such answers are never refused as invalid values.
TEST(ArraySize, FacesOf4GiBProbabilitiesWithManyDiceAre179Or41) {
    const SizeCase cases[] = {
        {"Systematic", "1\n4\n536870912\n", systematic_dialogue},
        {"Statistical", "0\n\n10\n5\n536870912\n", statistical_dialogue},
    };
    for (const SizeCase& c : cases) {
        TempDir dir;
        ProgramRun run = run_with_input(dir.path, c.input);
        EXPECT_EQ(run.out, c.out) << c.name;
        if (run.exit_status == 41) {
            EXPECT_EQ(run.err, out_of_memory_report) << c.name;
        } else {
            EXPECT_EQ(run.err, array_too_large_report) << c.name;
            EXPECT_EQ(run.exit_status, 179) << c.name;
        }
        expect_headers_only(dir);
    }
}

// 2^30 - 1 dice of 4 bytes: the largest throw there can be. With no throws asked for the run
// never touches it and ends normally, or with 41 when the memory is not there.
TEST(ArraySize, LargestThrowWithoutThrowsEndsNormallyOr41) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "0\n\n-5\n1073741823\n1\n");
    EXPECT_EQ(run.out, statistical_dialogue);
    if (run.exit_status == 41) {
        EXPECT_EQ(run.err, out_of_memory_report);
        expect_headers_only(dir);
        return;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + result_row("1073741823", "0", "0.0", 0));
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header + result_row("1", "0", "0.0", 0));
}

}  // namespace
