// --help and --version: looked for in the first argument only, plain lines ending with LF,
// status 0, and failure 38 on standard output when it cannot be written. Without them, or
// with any other argument, the dialogue runs as before.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

ProgramRun run_with(std::vector<std::string> arguments, const std::string& input = "") {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.input = input;
    options.arguments = std::move(arguments);
    return run_program_binary(options);
}

bool only_ascii_with_line_feeds(const std::string& text) {
    for (unsigned char c : text)
        if (c == '\r' || (c < 0x20 && c != '\n') || c > 0x7E) return false;
    return !text.empty() && text.back() == '\n';
}

TEST(Options, VersionNamesTheProgramAndItsVersion) {
    for (const char* option : {"--version", "-V"}) {
        const ProgramRun run = run_with({option, "ignored"});
        EXPECT_EQ(run.out, "tumbrilcoxast " TUMBRIL_VERSION "\n") << option;
        EXPECT_EQ(run.err, "") << option;
        EXPECT_EQ(run.exit_status, 0) << option;
    }
}

// The banner's bytes are fixed, and so is the version in them: the project's version cannot
// move without them.
TEST(Options, TheBannerShowsTheSameVersion) {
    EXPECT_NE(banner.find(" Tumbrilcoxast v" TUMBRIL_VERSION " by "), std::string::npos)
        << "the banner against version " TUMBRIL_VERSION;
    const ProgramRun run = run_with({}, "");
    EXPECT_EQ(run.out.substr(0, banner.size()), banner);
}

TEST(Options, HelpIsAShortUsageInItalian) {
    for (const char* option : {"--help", "-h"}) {
        const ProgramRun run = run_with({option});
        EXPECT_EQ(run.exit_status, 0) << option;
        EXPECT_EQ(run.err, "") << option;
        EXPECT_EQ(run.out.rfind("Uso: tumbrilcoxast", 0), 0u) << run.out;
        EXPECT_TRUE(only_ascii_with_line_feeds(run.out)) << "LF line ends, no CR: " << option;
        for (const char* words : {"standard input", "results.txt", "sum_results.txt",
                                  "man tumbrilcoxast", "--version"})
            EXPECT_NE(run.out.find(words), std::string::npos) << words;
    }
}

// Only the first argument counts; other arguments are ignored as they always were.
TEST(Options, OtherArgumentsLeaveTheDialogueAsItIs) {
    const std::vector<std::vector<std::string>> argument_lists = {
        {"extra"}, {"--verbose", "--help"}, {"-x", "-V"}, {"--helpme"}, {""}};
    for (const auto& arguments : argument_lists) {
        const ProgramRun run = run_with(arguments, "1\n1\n2\n");
        EXPECT_EQ(run.out, systematic_dialogue + "   1\r\n   2\r\n") << arguments[0];
        EXPECT_EQ(run.exit_status, 0) << arguments[0];
    }
}

TEST(Options, StandardOutputThatCannotBeWrittenIsFailure38) {
    for (const char* option : {"--help", "--version"}) {
        TempDir dir;
        RunOptions options;
        options.directory = dir.path;
        options.arguments = {option};
        options.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(options.stdout_fd, 0);
        const ProgramRun run = run_program_binary(options);
        close(options.stdout_fd);
        EXPECT_EQ(run.err,
                  report_lines("severe", 38, "error during write, unit -1, file CONOUT$"))
            << option;
        EXPECT_EQ(run.exit_status, 38) << option;
    }
}

}  // namespace
