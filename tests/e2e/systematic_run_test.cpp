// Systematic mode end to end: the console echo and both results files, compared byte for byte
// with fixtures written from the known distributions.
#include "program_run.h"
#include "program_texts.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <sstream>
#include <string>

namespace {

std::string repeated(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

// The echo of every combination of `dice` dice with `faces` faces, die 1 fastest.
std::string echo_of_all(int dice, int faces) {
    std::string out;
    std::vector<int> d(static_cast<size_t>(dice), 1);
    for (;;) {
        for (int v : d) {
            std::string field = std::to_string(v);
            out += std::string(4 - field.size(), ' ') + field;
        }
        out += "\r\n";
        size_t j = 0;
        while (j < d.size() && d[j] == faces) d[j++] = 1;
        if (j == d.size()) return out;
        ++d[j];
    }
}

struct SystematicCase {
    const char* name;  // fixture prefix
    int dice, faces;
};

void PrintTo(const SystematicCase& c, std::ostream* os) {
    *os << c.dice << " dice, " << c.faces << " faces";
}

class SystematicFiles : public ::testing::TestWithParam<SystematicCase> {};

// Counts, percentages (ties to even), bars, column positions, CR LF and 0xE0 in both files.
TEST_P(SystematicFiles, MatchFixturesByteForByte) {
    const SystematicCase& c = GetParam();
    TempDir dir;
    ProgramRun run = run_with_input(
        dir.path, "1\n" + std::to_string(c.dice) + "\n" + std::to_string(c.faces) + "\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, systematic_dialogue + echo_of_all(c.dice, c.faces));
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              fixture(std::string(c.name) + "_sum_results.txt"));
    EXPECT_EQ(read_file(dir.file("results.txt")), fixture(std::string(c.name) + "_results.txt"));
}

INSTANTIATE_TEST_SUITE_P(KnownDistributions, SystematicFiles,
                         ::testing::Values(SystematicCase{"1d6", 1, 6}, SystematicCase{"2d6", 2, 6},
                                           SystematicCase{"2d4", 2, 4}),
                         [](const auto& test) { return std::string("dice") + test.param.name; });

TEST(SystematicRun, TwoDiceWithThreeFacesEchoInOrder) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n2\n3\n");
    EXPECT_EQ(run.out, systematic_dialogue +
                           "   1   1\r\n   2   1\r\n   3   1\r\n   1   2\r\n   2   2\r\n"
                           "   3   2\r\n   1   3\r\n   2   3\r\n   3   3\r\n");
}

// An old, longer results file is replaced, not overwritten in place.
TEST(SystematicRun, ExistingLongerFilesAreTruncated) {
    TempDir dir;
    write_file(dir.file("results.txt"), std::string(100000, 'z'));
    write_file(dir.file("sum_results.txt"), std::string(100000, 'z'));
    ProgramRun run = run_with_input(dir.path, "1\n1\n6\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("results.txt")), fixture("1d6_results.txt"));
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("1d6_sum_results.txt"));
}

// No dice: one throw with nothing in it, one empty echo line; the sum 0 is certain and no
// face value is ever reached.
TEST(SystematicRun, NoDice) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n0\n3\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, systematic_dialogue + "\r\n");
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + std::string(20, ' ') + "0" + std::string(20, ' ') + "1" +
                  std::string(16, ' ') + "100.0" + std::string(19, ' ') + "% xxx\r\n");
    std::string at_least = at_least_header;
    for (int k = 1; k <= 3; ++k)
        at_least += std::string(20, ' ') + std::to_string(k) + std::string(20, ' ') + "0" +
                    std::string(18, ' ') + "0.0" + std::string(19, ' ') + "%\r\n";
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least);
}

// One face: one combination, every die at 1, one row in each file.
TEST(SystematicRun, OneFace) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n3\n1\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, systematic_dialogue + "   1   1   1\r\n");
    const std::string tail = std::string(20, ' ') + "1" + std::string(16, ' ') + "100.0" +
                             std::string(19, ' ') + "% xxx\r\n";
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + std::string(20, ' ') + "3" + tail);
    EXPECT_EQ(read_file(dir.file("results.txt")),
              at_least_header + std::string(20, ' ') + "1" + tail);
}

// Faces from 1000 on do not fit the echo's three columns.
TEST(SystematicRun, FaceValuesFrom1000OnEchoAsAsterisks) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n1\n1001\n");
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_EQ(run.out.substr(0, systematic_dialogue.size()), systematic_dialogue);
    const std::string echo = run.out.substr(systematic_dialogue.size());
    const size_t line = 6;  // four columns and CR LF
    ASSERT_EQ(echo.size(), 1001 * line);
    EXPECT_EQ(echo.substr(0, line), "   1\r\n");
    EXPECT_EQ(echo.substr(998 * line, line), " 999\r\n");
    EXPECT_EQ(echo.substr(999 * line), " ***\r\n ***\r\n");
    // The files show the values themselves, in their wide fields.
    const std::string results = read_file(dir.file("results.txt"));
    EXPECT_NE(results.find(std::string(17, ' ') + "1001" + std::string(20, ' ') + "1"),
              std::string::npos);
}

// A throw of more than 1000 dice goes on in a second echo line.
TEST(SystematicRun, ThousandAndOneDiceEchoOnTwoLines) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n1001\n1\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, systematic_dialogue + repeated("   1", 1000) + "\r\n   1\r\n");
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + std::string(17, ' ') + "1001" + std::string(20, ' ') + "1" +
                  std::string(16, ' ') + "100.0" + std::string(19, ' ') + "% xxx\r\n");
}

// Five dice with 6 faces: the likeliest sums (780 of 7776) would want 2340 "x"; the bar stops at
// the 2000 a row holds and both files are complete.
TEST(SystematicRun, FiveDiceBarsAreCappedAt2000) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n5\n6\n");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    const std::string sums = read_file(dir.file("sum_results.txt"));
    ASSERT_EQ(sums.substr(0, sum_header.size()), sum_header);
    // Ways to reach each sum 5 .. 30 with five dice.
    const int ways[] = {1,   5,   15,  35,  70,  126, 205, 305, 420, 540, 651, 735, 780,
                        780, 735, 651, 540, 420, 305, 205, 126, 70,  35,  15,  5,   1};
    size_t at = sum_header.size();
    for (int s = 5; s <= 30; ++s) {
        const size_t end = sums.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "sum " << s;
        const std::string row = sums.substr(at, end - at);
        const int count = ways[s - 5];
        const size_t bar = count * 3 > 2000 ? 2000 : static_cast<size_t>(count) * 3;
        EXPECT_EQ(row.size(), 84 + bar) << "sum " << s;
        EXPECT_EQ(row.substr(0, 42),
                  std::string(21 - std::to_string(s).size(), ' ') + std::to_string(s) +
                      std::string(21 - std::to_string(count).size(), ' ') + std::to_string(count))
            << "sum " << s;
        EXPECT_EQ(row.substr(82), "% " + std::string(bar, 'x')) << "sum " << s;
        at = end + 2;
    }
    EXPECT_EQ(at, sums.size());
    // 17: 780 / 7776 = 10.03 %, the full bar.
    EXPECT_NE(sums.find(std::string(19, ' ') + "17" + std::string(18, ' ') + "780" +
                        std::string(17, ' ') + "10.0" + std::string(19, ' ') + "% " +
                        std::string(2000, 'x') + "\r\n"),
              std::string::npos);
    // results.txt: 7776 - (k - 1)^5 throws with a highest die of k or more.
    std::string at_least = at_least_header;
    const char* rows[][4] = {{"1", "7776", "100.0", "5"}, {"2", "7775", "100.0", "5"},
                             {"3", "7744", "99.6", "5"},  {"4", "7533", "96.9", "5"},
                             {"5", "6752", "86.8", "4"},  {"6", "4651", "59.8", "3"}};
    for (const auto& r : rows) {
        auto right = [](std::string_view v, size_t width) {
            return std::string(width - v.size(), ' ') + std::string(v);
        };
        at_least += " " + right(r[0], 20) + " " + right(r[1], 20) + " " + right(r[2], 20) +
                    std::string(19, ' ') + "% " + std::string(std::stoul(r[3]), 'x') + "\r\n";
    }
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least);
}

// Two dice of 6554 faces: one round of die 1 (65540 bytes of echo) overflows a block while
// die 2 stays outside it. Every at-least row counts F^2 - (k - 1)^2 throws; the echo, 430 MB,
// goes to /dev/null.
TEST(SystematicRun, RoundOfDieOneBeyondABlockWithAnOuterDie) {
    constexpr int64_t faces = 6554;
    TempDir dir;
    RunOptions options;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    options.stdout_fd = null;
    ProgramRun run = run_with_input(dir.path, "1\n2\n" + std::to_string(faces) + "\n", options);
    close(null);
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    const std::string results = read_file(dir.file("results.txt"));
    ASSERT_EQ(results.substr(0, at_least_header.size()), at_least_header);
    std::istringstream rows(results.substr(at_least_header.size()));
    std::string row;
    int64_t k = 0;
    while (std::getline(rows, row)) {
        ++k;
        std::istringstream fields(row);
        int64_t value = 0, count = 0;
        fields >> value >> count;
        ASSERT_EQ(value, k);
        ASSERT_EQ(count, faces * faces - (k - 1) * (k - 1)) << "at least " << k;
    }
    EXPECT_EQ(k, faces);
}

// The harness keeps at most its limit of each stream: a run that writes on is killed there,
// and the test fails instead of filling the memory.
TEST(SystematicRun, EchoBeyondTheStreamLimitIsCutOffAndFails) {
    TempDir dir;
    RunOptions options;
    options.stream_limit = 64 * 1024;
    ProgramRun run;
    EXPECT_NONFATAL_FAILURE(run = run_with_input(dir.path, "1\n2\n6554\n", options), "was killed");
    EXPECT_TRUE(run.cut_off);
    EXPECT_EQ(run.out.size(), options.stream_limit);
    EXPECT_EQ(run.term_signal, SIGKILL);
}

}  // namespace
