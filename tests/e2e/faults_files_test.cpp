// Faults at the results files and at standard output: files that cannot be created (the
// failure number for the system's reason, the file named by its full path), writes that fail
// in the header or in the rows, a console that cannot take the output, and a closed standard
// error. Each case pins the report, the exit status and what is left in both files.
#include "program_run.h"
#include "program_texts.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string one_die_six_faces = "1\n1\n6\n";
const std::string one_die_six_faces_echo = "   1\r\n   2\r\n   3\r\n   4\r\n   5\r\n   6\r\n";
std::string six_rows(bool at_least) {
    static const char* percentages[] = {"100.0", "83.3", "66.7", "50.0", "33.3", "16.7"};
    std::string rows;
    for (int k = 1; k <= 6; ++k) {
        rows += at_least ? result_row(std::to_string(k), std::to_string(7 - k), percentages[k - 1],
                                      3 * (7 - k))
                         : result_row(std::to_string(k), "1", "16.7", 3);
    }
    return rows;
}

// The first `count` lines of a file's text.
std::string first_lines(const std::string& text, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(0, at);
}

// Why a character device with no driver behind it cannot be had here, or nullptr: only root
// may make one, and a folder on a file system mounted nodev gives another error than ENODEV.
const char* no_driverless_device() {
    if (geteuid() != 0) return "only root can make a device node";
    TempDir trial;
    const std::string node = trial.file("node");
    if (mknod(node.c_str(), S_IFCHR | 0666, makedev(10, 77)) != 0) return "mknod failed";
    const int fd = open(node.c_str(), O_WRONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0) close(fd);
    return fd < 0 && error == ENODEV ? nullptr
                                     : "opening a device without a driver gives no ENODEV here";
}

// How a results file is kept from being created, and the failure that names it.
struct CreationCase {
    const char* name;
    int number;
    const std::string& what;
    void (*prepare)(const std::string& path);  // puts the obstacle at `path`
    bool needs_permissions;
    const char* (*unavailable)() = nullptr;  // why the obstacle cannot be had here, or nullptr
};

void PrintTo(const CreationCase& c, std::ostream* os) { *os << "failure " << c.number; }

const CreationCase creation_cases[] = {
    {"DirectoryInItsPlace", 30, open_failure,
     [](const std::string& path) { mkdir(path.c_str(), 0755); }, false, nullptr},
    {"DanglingLinkIntoMissingFolder", 29, file_not_found,
     [](const std::string& path) {
         EXPECT_EQ(symlink("missing/folder/file.txt", path.c_str()), 0);
     },
     false, nullptr},
    {"LinkThroughAFile", 29, file_not_found,
     [](const std::string& path) {
         write_file(path.substr(0, path.rfind('/') + 1) + "plain", "x");
         EXPECT_EQ(symlink("plain/results.txt", path.c_str()), 0);
     },
     false, nullptr},
    {"UnixSocketBound", 42, no_such_device,
     [](const std::string& path) {
         // A socket's name stays in the folder after its descriptor is closed.
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         close(fd);
     },
     false, nullptr},
    // A misc device number that no driver has taken: the system's ENODEV.
    {"CharacterDeviceWithoutDriver", 42, no_such_device,
     [](const std::string& path) {
         EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0666, makedev(10, 77)), 0);
     },
     false, no_driverless_device},
    {"LinkToItself", 43, file_name_error,
     [](const std::string& path) { EXPECT_EQ(symlink(path.c_str(), path.c_str()), 0); }, false,
     nullptr},
    {"ReadOnlyFile", 9, permission_denied,
     [](const std::string& path) {
         write_file(path, "old");
         chmod(path.c_str(), 0444);
     },
     true, nullptr},
};

class ResultsFileCreation : public testing::TestWithParam<CreationCase> {
protected:
    void SetUp() override {
        if (GetParam().needs_permissions && !permissions_can_be_enforced())
            GTEST_SKIP() << "file permissions cannot be enforced for this user";
        if (GetParam().unavailable != nullptr)
            if (const char* reason = GetParam().unavailable()) GTEST_SKIP() << reason;
    }
    RunOptions options() const {
        RunOptions o;
        o.without_permission_override = GetParam().needs_permissions;
        return o;
    }
};

// results.txt fails first: nothing is created, sum_results.txt is never touched.
TEST_P(ResultsFileCreation, AtResultsTxtLeavesNoFile) {
    TempDir dir;
    const std::string where = real_path(dir.path);
    GetParam().prepare(dir.file("results.txt"));
    ProgramRun run = run_with_input(dir.path, one_die_two_faces, options());
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_EQ(run.err, unit_report(GetParam().number, GetParam().what, 20, where + "/results.txt"));
    EXPECT_EQ(run.exit_status, GetParam().number);
    EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
}

// sum_results.txt fails: results.txt holds just its header.
TEST_P(ResultsFileCreation, AtSumResultsTxtLeavesTheFirstHeader) {
    TempDir dir;
    const std::string where = real_path(dir.path);
    GetParam().prepare(dir.file("sum_results.txt"));
    ProgramRun run = run_with_input(dir.path, one_die_two_faces, options());
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_EQ(run.err,
              unit_report(GetParam().number, GetParam().what, 30, where + "/sum_results.txt"));
    EXPECT_EQ(run.exit_status, GetParam().number);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ResultsFileCreation, testing::ValuesIn(creation_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A folder the program may not write in: 9, and no file at all. Root passes every permission
// check unless it gives up the power to override them.
TEST(ResultsFileCreation, ReadOnlyWorkingDirectoryIsPermissionDenied) {
    if (!permissions_can_be_enforced()) GTEST_SKIP() << "file permissions cannot be enforced";
    TempDir dir;
    const std::string folder = dir.file("read-only");
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    RunOptions options;
    options.without_permission_override = true;
    ProgramRun run = run_with_input(folder, one_die_two_faces, options);
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_EQ(run.err, unit_report(9, permission_denied, 20, real_path(folder) + "/results.txt"));
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_FALSE(file_exists(folder + "/results.txt"));
    EXPECT_FALSE(file_exists(folder + "/sum_results.txt"));
}

// A full device takes no header line: 38 on the file's own unit and name, and a failure at
// the second file keeps the first with its header.
TEST(ResultsFileWrites, FullDeviceAtEitherHeader) {
    struct Case {
        const char* linked;
        int unit;
        bool first_kept;
    };
    for (const Case& c : {Case{"results.txt", 20, false}, Case{"sum_results.txt", 30, true}}) {
        TempDir dir;
        ASSERT_EQ(symlink("/dev/full", dir.file(c.linked).c_str()), 0);
        ProgramRun run = run_with_input(dir.path, one_die_two_faces);
        EXPECT_EQ(run.out, systematic_dialogue) << c.linked;
        EXPECT_EQ(run.err,
                  unit_report(38, write_error, c.unit, real_path(dir.path) + "/" + c.linked));
        EXPECT_EQ(run.exit_status, 38) << c.linked;
        if (c.first_kept)
            EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
        else
            EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
    }
}

// Rows that run into a file size limit: the limit is met as a failed write (38), not as the
// signal that would otherwise kill the program, and a row cut short is taken back so that the
// file holds whole lines. sum_results.txt gets its rows first: with 300 bytes allowed it fails
// after two rows and results.txt keeps only its header; with 640, sum_results.txt (616 bytes)
// is complete and results.txt (661) loses its last row.
struct SizeLimitCase {
    long limit;
    int unit;
    const char* failing_file;
    std::string sums;
    std::string at_least;
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) {
    *os << c.limit << " bytes, " << c.failing_file << " fails";
}

class FileSizeLimit : public testing::TestWithParam<SizeLimitCase> {};

TEST_P(FileSizeLimit, FailsTheWriteAndKeepsWholeLines) {
    TempDir dir;
    RunOptions options;
    options.file_size_limit = GetParam().limit;
    ProgramRun run = run_with_input(dir.path, one_die_six_faces, options);
    EXPECT_EQ(run.out, systematic_dialogue + one_die_six_faces_echo);
    EXPECT_EQ(run.err, unit_report(38, write_error, GetParam().unit,
                                   real_path(dir.path) + "/" + GetParam().failing_file));
    EXPECT_EQ(run.exit_status, 38);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), GetParam().sums);
    EXPECT_EQ(read_file(dir.file("results.txt")), GetParam().at_least);
}

INSTANTIATE_TEST_SUITE_P(
    InTheRows, FileSizeLimit,
    testing::Values(SizeLimitCase{300, 30, "sum_results.txt",
                                  first_lines(sum_header + six_rows(false), 3), at_least_header},
                    SizeLimitCase{640, 20, "results.txt", sum_header + six_rows(false),
                                  first_lines(at_least_header + six_rows(true), 6)}),
    [](const auto& test) { return "Limit" + std::to_string(test.param.limit); });

// Standard output that takes nothing: 38 on the console's unit, before any file exists.
struct ConsoleCase {
    const char* name;
    void (*setup)(RunOptions& options, int& fd);
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class FailingConsole : public testing::TestWithParam<ConsoleCase> {};

TEST_P(FailingConsole, IsAWriteErrorOnUnitMinusOne) {
    TempDir dir;
    RunOptions options;
    int fd = -1;
    GetParam().setup(options, fd);
    ProgramRun run = run_with_input(dir.path, one_die_two_faces, options);
    if (fd >= 0) close(fd);
    EXPECT_EQ(run.err, console_output_report(38, write_error));
    EXPECT_EQ(run.exit_status, 38);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
    EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailingConsole,
    testing::Values(ConsoleCase{"DevFull",
                                [](RunOptions& o, int& fd) {
                                    fd = open("/dev/full", O_WRONLY);
                                    o.stdout_fd = fd;
                                }},
                    ConsoleCase{"PipeClosedByTheReader",
                                [](RunOptions& o, int&) { o.close_stdout_reader = true; }},
                    ConsoleCase{"ClosedDescriptor",
                                [](RunOptions& o, int&) { o.close_standard_output = true; }}),
    [](const auto& test) { return std::string(test.param.name); });

// Standard output a pipe in non-blocking mode, shared with a reader that comes late: a write
// the pipe cannot take yet waits for room, it is no failure. Every line of the echo of 7d6
// (8 MB) arrives, in its order.
TEST(SlowConsole, NonBlockingPipeWithALateReaderGetsEveryByte) {
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), 0);
    std::string out;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        char buf[65536];
        ssize_t n;
        while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
    });
    RunOptions options;
    options.stdout_fd = pipe_fds[1];
    ProgramRun run = run_with_input(dir.path, "1\n7\n6\n", options);
    close(pipe_fds[1]);
    reader.join();
    close(pipe_fds[0]);

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    std::string expected = systematic_dialogue;
    int faces[7] = {1, 1, 1, 1, 1, 1, 1};
    for (int line = 0; line < 279936; ++line) {
        for (const int face : faces) expected += "   " + std::to_string(face);
        expected += "\r\n";
        for (int& face : faces) {  // die 1 fastest
            if (face < 6) {
                ++face;
                break;
            }
            face = 1;
        }
    }
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << "the echo differs";
}

// A working directory whose path has blanks and bytes above 0x7F: the files land there and a
// report names them by that path, byte for byte.
const std::string odd_folder_name = "dir with  blanks \xE0\xC3\xA9\xFF end";

TEST(OddWorkingDirectory, NormalRunWritesBothFiles) {
    TempDir dir;
    const std::string folder = dir.file(odd_folder_name);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ProgramRun run = run_with_input(folder, one_die_two_faces);
    EXPECT_EQ(run.out, systematic_dialogue + one_die_two_faces_echo);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(folder + "/results.txt"), one_die_two_faces_at_least);
    EXPECT_EQ(read_file(folder + "/sum_results.txt"), one_die_two_faces_sums);
}

TEST(OddWorkingDirectory, ReportNamesTheFileByItsFullPath) {
    TempDir dir;
    const std::string folder = dir.file(odd_folder_name);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "/sum_results.txt").c_str(), 0755), 0);
    ProgramRun run = run_with_input(folder, one_die_two_faces);
    const std::string full_path = real_path(folder) + "/sum_results.txt";
    EXPECT_EQ(run.err, unit_report(30, open_failure, 30, full_path));
    EXPECT_EQ(run.exit_status, 30);
    EXPECT_EQ(read_file(folder + "/results.txt"), at_least_header);
}

// The root folder already ends with its slash: a report names its files with that one
// slash. The run is in a private view where / is read-only, so it makes no file there.
TEST(OddWorkingDirectory, TheRootFolderNamesItsFilesWithOneSlash) {
    RunOptions options;
    options.root_read_only = true;
    const ProgramRun run = run_with_input("/", one_die_two_faces, options);
    if (run.exit_status == 125) GTEST_SKIP() << "no private view with / read-only here";
    EXPECT_EQ(run.err, unit_report(9, permission_denied, 20, "/results.txt"));
    EXPECT_EQ(run.exit_status, 9);
    EXPECT_EQ(run.out, systematic_dialogue);
}

// With standard error closed, no results file may take its place and receive a report: a
// normal run writes both files whole, and a failure leaves them with their header lines.
TEST(ResultsFileCreation, ClosedStandardErrorIsNoResultsFile) {
    RunOptions options;
    options.close_standard_error = true;
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n1\n6\n", options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("results.txt")), fixture("1d6_results.txt"));
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), fixture("1d6_sum_results.txt"));

    TempDir failing;
    run = run_with_input(failing.path, "1\n2\n1073741824\n", options);
    EXPECT_EQ(run.exit_status, 179);
    EXPECT_EQ(read_file(failing.file("results.txt")), at_least_header);
    EXPECT_EQ(read_file(failing.file("sum_results.txt")), sum_header);
}

// With standard error closed, descriptor 2 must not become a pipe or a file of the program's
// own: the failure path would write its report there, or wait out its deadline on it. It is
// looked at while the program waits for an answer.
TEST(ResultsFileCreation, ClosedStandardErrorIsNoDescriptorOfTheProgram) {
    RunOptions options;
    options.close_standard_error = true;
    options.keep_input_open = true;
    options.inspect_after = systematic_dialogue;
    std::string target = "(not looked at)";
    options.inspect = [&target](pid_t pid) {
        char link[PATH_MAX];
        const std::string fd = "/proc/" + std::to_string(pid) + "/fd/2";
        const ssize_t n = readlink(fd.c_str(), link, sizeof link);
        target = n < 0 ? std::string("(closed)") : std::string(link, static_cast<size_t>(n));
    };
    options.signal_number = SIGINT;
    options.signal_after = systematic_dialogue;
    TempDir dir;
    ProgramRun run = run_with_input(dir.path, "1\n2\n", options);
    EXPECT_EQ(target, "/dev/null");
    EXPECT_FALSE(run.timed_out);
}

}  // namespace
