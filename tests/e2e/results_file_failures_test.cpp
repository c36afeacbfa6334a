// Results files that cannot be created or written: the failure number for the system's
// reason, the file named by its full path, and what is left on disk.
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* one_die = "1\n1\n6\n";

std::string full_path(const TempDir& dir, const std::string& name) {
    return std::filesystem::canonical(dir.path).string() + "/" + name;
}

struct OpenFailureCase {
    const char* what;
    void (*prepare)(const TempDir&);
    const char* file;  // the file that fails
    int number;
    const std::string& message;  // before ", unit"
};

void folder_named_results(const TempDir& d) { mkdir(d.file("results.txt").c_str(), 0755); }
void folder_named_sum_results(const TempDir& d) { mkdir(d.file("sum_results.txt").c_str(), 0755); }
void link_into_missing_folder(const TempDir& d) {
    symlink("missing/results.txt", d.file("results.txt").c_str());
}
void link_through_a_file(const TempDir& d) {
    write_file(d.file("plain"), "x");
    symlink("plain/results.txt", d.file("results.txt").c_str());
}
void link_to_itself(const TempDir& d) { symlink("sum_results.txt", d.file("sum_results.txt").c_str()); }

TEST(ResultsFileFailures, EachReasonHasItsNumber) {
    const OpenFailureCase cases[] = {
        {"folder", folder_named_results, "results.txt", 30, open_failure},
        {"missing folder", link_into_missing_folder, "results.txt", 29, file_not_found},
        {"not a folder", link_through_a_file, "results.txt", 29, file_not_found},
        {"sum folder", folder_named_sum_results, "sum_results.txt", 30, open_failure},
        {"loop", link_to_itself, "sum_results.txt", 43, file_name_error},
    };
    for (const OpenFailureCase& c : cases) {
        TempDir dir;
        c.prepare(dir);
        ProgramRun run = run_with_input(dir.path, one_die);
        const bool sum_fails = std::string(c.file) == "sum_results.txt";
        const int unit = sum_fails ? 30 : 20;
        EXPECT_EQ(run.out, systematic_dialogue) << c.what;
        EXPECT_EQ(run.err, unit_report(c.number, c.message, unit, full_path(dir, c.file)))
            << c.what;
        EXPECT_EQ(run.exit_status, c.number) << c.what;
        if (sum_fails) {
            // results.txt was made first and keeps its header line.
            EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header) << c.what;
        } else {
            // sum_results.txt is not touched when results.txt fails.
            EXPECT_FALSE(file_exists(dir.file("sum_results.txt"))) << c.what;
        }
    }
}

// A folder we may not write into: permission denied. Root passes every permission check.
TEST(ResultsFileFailures, ReadOnlyFolderIs9) {
    if (geteuid() == 0) GTEST_SKIP() << "permission checks do not apply to root";
    TempDir dir;
    chmod(dir.path.c_str(), 0555);
    ProgramRun run = run_with_input(dir.path, one_die);
    EXPECT_EQ(run.err, unit_report(9, permission_denied, 20, full_path(dir, "results.txt")));
    EXPECT_EQ(run.exit_status, 9);
}

// A write that fails (a full disk) is 38, after the file was opened.
TEST(ResultsFileFailures, FailedWriteIs38) {
    TempDir dir;
    ASSERT_EQ(symlink("/dev/full", dir.file("sum_results.txt").c_str()), 0);
    ProgramRun run = run_with_input(dir.path, one_die);
    EXPECT_EQ(run.err, unit_report(38, write_error, 30, full_path(dir, "sum_results.txt")));
    EXPECT_EQ(run.exit_status, 38);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
}

// Nobody reading standard output: the console's own write failure.
TEST(ResultsFileFailures, ClosedStandardOutputIs38OnTheConsole) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.input = one_die;
    options.close_stdout_reader = true;
    ProgramRun run = run_program_binary(options);
    EXPECT_EQ(run.err, console_output_report(38, write_error));
    EXPECT_EQ(run.exit_status, 38);
    EXPECT_EQ(run.term_signal, 0);
}

// With standard error closed, no results file may take its place and receive a report.
TEST(ResultsFileFailures, ClosedStandardErrorIsNoResultsFile) {
    TempDir dir;
    RunOptions options;
    options.directory = dir.path;
    options.input = "1\n1\n6\n";
    options.close_standard_error = true;
    ProgramRun run = run_program_binary(options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("results.txt")), fixture("1d6_results.txt"));
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("1d6_sum_results.txt"));

    TempDir failing;
    options.directory = failing.path;
    options.input = "1\n2\n1073741824\n";
    run = run_program_binary(options);
    EXPECT_EQ(run.exit_status, 179);
    EXPECT_EQ(read_file(failing.file("results.txt")), at_least_header);
    EXPECT_EQ(read_file(failing.file("sum_results.txt")), sum_header);
}

}  // namespace
