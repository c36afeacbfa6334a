// Lines of an input stream: where a line ends, and what of its end is no part of it.
#include "core/line_input.h"
#include "core/line_input_seam.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

using namespace tumbril::core;

namespace {

std::vector<std::string> all_lines(std::string_view bytes) {
    LineReader in = line_reader_over(bytes);
    std::vector<std::string> lines;
    std::string line;
    while (read_line(in, line)) lines.push_back(line);
    return lines;
}

// A CR before the LF is no part of the line; a last line without LF is still a line.
TEST(LineReader, SplitsAtLineFeedsAndDropsTheCarriageReturnBeforeThem) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(all_lines("1\r\n2\n3"), (Lines{"1", "2", "3"}));
    EXPECT_EQ(all_lines("a\rb\r\n"), (Lines{"a\rb"}));  // a CR inside the line stays
    EXPECT_EQ(all_lines("x\r"), (Lines{"x"}));
    EXPECT_EQ(all_lines("\n\n"), (Lines{"", ""}));
    EXPECT_EQ(all_lines(""), Lines{});
    EXPECT_EQ(all_lines("\r\n"), (Lines{""}));
}

// A line with no line feed grows the reader's buffer: the growth is weighed against the budget
// before it is allocated, so a line of 64 MiB ends the program with failure 41 where 36 MiB are
// left, though the system would hand the memory out; with room for it, it is one line.
TEST(LineReader, ALongLinesGrowthIsWeighedAgainstTheBudget) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr uint64_t mib = uint64_t{1} << 20;
    const auto read_long_line = [](uint64_t allowance) {
        const int fd = memfd_create("long_line", MFD_CLOEXEC);  // 64 MiB of zeros, no LF
        if (fd < 0 || ftruncate(fd, 64 << 20) != 0) return size_t{0};
        MemoryBudget budget{allowance, 0};
        LineReader in{
            .fd = fd, .buffer = {}, .start = 0, .at_end = false, .error = 0, .budget = &budget};
        std::string line;
        const bool read = read_line(in, line);
        close(fd);
        return read ? line.size() : size_t{0};
    };
    EXPECT_EQ(read_long_line(1024 * mib), size_t{64} << 20);
    EXPECT_EXIT(read_long_line(36 * mib), testing::ExitedWithCode(41),
                "insufficient virtual memory");
}

}  // namespace
