// --help and --version alone: plain lines ending with LF, status 0, and failure 38 on standard
// output when it cannot be written, each also with a "--" after it. Without arguments, or with
// "--" alone, the dialogue runs; any other command line is refused with failure 3 before a file
// is touched.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\r' || (c < 0x20 && c != '\n') || c > 0x7E) return false;
    }
    return !text.empty() && text.back() == '\n';
}

// The first line is the version alone; the second names the lane path (lane_paths_test).
TEST(Options, VersionNamesTheProgramAndItsVersion) {
    for (const char* option : {"--version", "-V"}) {
        const ProgramRun run = run_with({option});
        const std::string first = "tumbrilcoxast " TUMBRIL_VERSION "\n";
        EXPECT_EQ(run.out.substr(0, first.size()), first) << option;
        const std::string second = run.out.substr(std::min(first.size(), run.out.size()));
        EXPECT_TRUE(second == "corsie: portable\n" || second == "corsie: avx2\n" ||
                    second == "corsie: avx512\n")
            << option << ": " << second;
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
        for (const char* words :
             {"standard input", "results.txt", "sum_results.txt", "man tumbrilcoxast", "--version"})
            EXPECT_NE(run.out.find(words), std::string::npos) << words;
    }
}

struct RefusedCase {
    std::vector<std::string> arguments;
    std::string named;  // the argument the report names, as it shows it
};

// Each form a user may mistype: an unknown option, one in the wrong case, with a value, two
// letters together, an operand, and an option with more after it. The report names the first
// argument that is wrong, on one line, whatever bytes it holds.
const RefusedCase refused_cases[] = {
    {{"--bogus"}, "--bogus"},
    {{"-x"}, "-x"},
    {{"--HELP"}, "--HELP"},
    {{"--help=1"}, "--help=1"},
    {{"-hV"}, "-hV"},
    {{"-H"}, "-H"},
    {{"--helpme"}, "--helpme"},
    {{"--vers"}, "--vers"},
    {{"-"}, "-"},
    {{"extra"}, "extra"},
    {{""}, ""},
    {{"1"}, "1"},
    {{"two\nlines\t\x7f"}, "two\\x0alines\\x09\\x7f"},
    {{"probabilit\xe0"}, "probabilit\xe0"},
    {{"--help", "x"}, "x"},
    {{"-h", "-h"}, "-h"},
    {{"--version", "--help"}, "--help"},
    {{"-V", ""}, ""},
    {{"--bogus", "--help"}, "--bogus"},
    {{"extra", "--version"}, "extra"},
    // After "--" every word is an operand, an option's name too; a second "--" is one.
    {{"--", "x"}, "x"},
    {{"--", "--help"}, "--help"},
    {{"--", "-V"}, "-V"},
    {{"--", "--"}, "--"},
    {{"--", ""}, ""},
    {{"--help", "--", "x"}, "x"},
    {{"-V", "--", "--"}, "--"},
    {{"--bogus", "--"}, "--bogus"},
    {{"---"}, "---"},
};

TEST(Options, AnythingElseIsRefusedBeforeAFileIsTouched) {
    for (const RefusedCase& refused : refused_cases) {
        std::string shown;
        for (const std::string& argument : refused.arguments) shown += "[" + argument + "]";
        TempDir dir;
        write_file(dir.file("results.txt"), "an earlier run\r\n");
        RunOptions options;
        options.directory = dir.path;
        options.input = "1\n1\n2\n";  // a whole dialogue, were it to run
        options.arguments = refused.arguments;
        const ProgramRun run = run_program_binary(options);
        EXPECT_EQ(run.err, "tumbrilcoxast: argomento non valido: \"" + refused.named +
                               "\" (vedi tumbrilcoxast --help)\n")
            << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.exit_status, 3) << shown;
        EXPECT_EQ(read_file(dir.file("results.txt")), "an earlier run\r\n") << shown;
        EXPECT_FALSE(file_exists(dir.file("sum_results.txt"))) << shown;
    }
}

// The refusal writes nothing on standard output, so one that cannot be written changes nothing.
TEST(Options, RefusalNeedsNoStandardOutput) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.arguments = {"--bogus"};
    options.stdout_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(options.stdout_fd, 0);
    const ProgramRun run = run_program_binary(options);
    close(options.stdout_fd);
    EXPECT_EQ(run.err,
              "tumbrilcoxast: argomento non valido: \"--bogus\" (vedi tumbrilcoxast --help)\n");
    EXPECT_EQ(run.exit_status, 3);
}

// Without arguments the dialogue runs, and so it does with "--" alone, the end of the options.
TEST(Options, NoArgumentRunsTheDialogue) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"--"}}) {
        const ProgramRun run = run_with(arguments, "1\n1\n2\n");
        EXPECT_EQ(run.out, systematic_dialogue + "   1\r\n   2\r\n") << arguments.size();
        EXPECT_EQ(run.err, "") << arguments.size();
        EXPECT_EQ(run.exit_status, 0) << arguments.size();
    }
}

// An option followed by "--" acts as the option alone.
TEST(Options, EndOfOptionsAfterAnOptionChangesNothing) {
    for (const char* option : {"--help", "-h", "--version", "-V"}) {
        const ProgramRun alone = run_with({option});
        const ProgramRun ended = run_with({option, "--"});
        EXPECT_EQ(ended.out, alone.out) << option;
        EXPECT_FALSE(ended.out.empty()) << option;
        EXPECT_EQ(ended.err, "") << option;
        EXPECT_EQ(ended.exit_status, 0) << option;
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
        EXPECT_EQ(run.err, report_lines("severe", 38, "error during write, unit -1, file CONOUT$"))
            << option;
        EXPECT_EQ(run.exit_status, 38) << option;
    }
}

}  // namespace
