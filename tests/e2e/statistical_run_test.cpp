// Statistical mode end to end: a given number of throws from the standard sequence, the seed
// from the reply, runs without throws, and automatic mode's batches and progress lines.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string statistical_input(const std::string& reply, int throws, int dice, int faces) {
    return "0\n" + reply + "\n" + std::to_string(throws) + "\n" + std::to_string(dice) + "\n" +
           std::to_string(faces) + "\n";
}

// The standard sequence with three dice of 6 faces: throws (1, 1, 3) and (5, 6, 6).
TEST(StatisticalRun, TwoThrowsOfThreeDiceFromTheStandardSequence) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", 2, 3, 6));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("3d6_two_throws_sum_results.txt"));
    EXPECT_EQ(read_file(dir.file("results.txt")), fixture("3d6_two_throws_results.txt"));
}

// Every reply that is no nonzero 32-bit integer keeps the standard sequence.
TEST(StatisticalRun, RepliesThatAreNoNumberKeepTheStandardSequence) {
    for (const char* reply : {"abc", "0", "3.7", "/", "  ", "2147483648", "1 2"}) {
        TempDir dir;
        ProgramRun run = run_with_input(dir.path, statistical_input(reply, 2, 3, 6));
        EXPECT_EQ(run.exit_status, 0) << reply;
        EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("3d6_two_throws_sum_results.txt"))
            << "[" << reply << "]";
    }
}

// A number seeds its own sequence: the same number gives the same throws, another number others.
TEST(StatisticalRun, ANumberGivesItsOwnRepeatableSequence) {
    auto sums_after = [](const std::string& reply) {
        TempDir dir;
        ProgramRun run = run_with_input(dir.path, statistical_input(reply, 1000, 3, 6));
        EXPECT_EQ(run.exit_status, 0);
        return read_file(dir.file("sum_results.txt"));
    };
    const std::string standard = sums_after("");
    const std::string seeded = sums_after("12345");
    EXPECT_NE(seeded, standard);
    EXPECT_EQ(sums_after(" \t12345 "), seeded);
    EXPECT_NE(sums_after("12346"), seeded);
    EXPECT_NE(sums_after("-12345"), seeded);
}

// A negative number of throws: no throw; probabilities are negative zeros, shown as 0.0.
TEST(StatisticalRun, NegativeNumberOfThrowsMakesEmptyTables) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", -5, 2, 3));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, statistical_dialogue);
    std::string sums = sum_header, at_least = at_least_header;
    for (int s = 2; s <= 6; ++s) sums += result_row(std::to_string(s), "0", "0.0", 0);
    for (int k = 1; k <= 3; ++k) at_least += result_row(std::to_string(k), "0", "0.0", 0);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), sums);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

// The count of the first at-least row is the number of throws behind the results.
long throws_behind(const std::string& results) {
    std::vector<std::string> lines = lines_of(results);
    return lines.size() > 1 ? std::stol(lines[1].substr(22, 20)) : -1;
}

// Automatic mode: progress lines from iteration 2, rising by one; the results rest on a multiple
// of 10000 throws, one batch more than there are progress lines.
TEST(StatisticalRun, AutomaticModeAnnouncesEveryFurtherBatch) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", 0, 1, 6));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.substr(0, statistical_dialogue.size()), statistical_dialogue);
    std::vector<std::string> progress = lines_of(run.out.substr(statistical_dialogue.size()));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress[0] + "\r\n", progress_line(2, "*********"));
    for (size_t i = 0; i < progress.size(); ++i) {
        const std::string& line = progress[i];
        ASSERT_EQ(line.size(), 40u) << line;
        const std::string number = std::to_string(i + 2);
        EXPECT_EQ(line.substr(0, 19),
                  progress_start + std::string(5 - number.size(), ' ') + number);
        EXPECT_EQ(line.substr(19, 12), progress_error);
        if (i > 0) {
            EXPECT_EQ(line[31], '.') << line;  // an error below 1, no leading zero
            EXPECT_EQ(line.find_first_not_of("0123456789", 32), std::string::npos) << line;
        }
    }
    // The last line announced a batch that did move more than the tolerance.
    EXPECT_GT(std::stod("0" + progress.back().substr(31)), 0.00001);
    const long throws = throws_behind(read_file(dir.file("results.txt")));
    EXPECT_EQ(throws % 10000, 0);
    EXPECT_EQ(throws / 10000, static_cast<long>(progress.size()) + 1);
    // Sum and at-least tables divide by the same number of throws.
    const std::string sums = read_file(dir.file("sum_results.txt"));
    std::vector<std::string> rows = lines_of(sums);
    ASSERT_EQ(rows.size(), 7u);
    long total = 0;
    for (size_t i = 1; i < rows.size(); ++i) total += std::stol(rows[i].substr(22, 20));
    EXPECT_EQ(total, throws);
}

// One face never moves: check 2 goes on (against the zeroed tables), check 3 finishes at 20000.
TEST(StatisticalRun, AutomaticModeWithOneFaceStopsAt20000Throws) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", 0, 3, 1));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, statistical_dialogue + progress_line(2, "*********"));
    const std::string tail = std::string(16, ' ') + "20000" + std::string(16, ' ') + "100.0" +
                             std::string(19, ' ') + "% xxx\r\n";
    EXPECT_EQ(read_file(dir.file("results.txt")),
              at_least_header + std::string(20, ' ') + "1" + tail);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + std::string(20, ' ') + "3" + tail);
}

// No dice: the at-least table stays at zero, so only the sum table keeps check 2 going.
TEST(StatisticalRun, AutomaticModeWithNoDiceShowsAZeroError) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", 0, 0, 2));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, statistical_dialogue + progress_line(2, ".00000000"));
    EXPECT_EQ(read_file(dir.file("sum_results.txt")),
              sum_header + std::string(20, ' ') + "0" + std::string(16, ' ') + "20000" +
                  std::string(16, ' ') + "100.0" + std::string(19, ' ') + "% xxx\r\n");
}

// Statistical mode has no limit on combinations: 32 dice with 2 faces are thrown, not refused.
TEST(StatisticalRun, ManyCombinationsAreFineWhenThrowingAtRandom) {
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, statistical_input("", 10, 32, 2));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(throws_behind(read_file(dir.file("results.txt"))), 10);
}

// Lines far longer than one read of input, and many of them, before the answers.
TEST(StatisticalRun, LongAndManyInputLinesAreReadWhole) {
    TempDir dir;
    const std::string input = std::string(200000, ' ') + "0\n" + std::string(300000, 'w') + "\r\n" +
                              std::string(100000, '\n') + "2\r\n3\n" + std::string(70000, '\t') +
                              "6";
    ProgramRun run = run_with_input(dir.path, input);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("3d6_two_throws_sum_results.txt"));
}

}  // namespace
