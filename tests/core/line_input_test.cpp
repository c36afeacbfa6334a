// Lines of an input stream: where a line ends, and what of its end is no part of it.
#include "core/line_input.h"
#include "core/line_input_seam.h"

#include <gtest/gtest.h>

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

}  // namespace
