// The harness's own bounds: whatever a fault makes the program do, the run it starts ends
// within its timeout, killed, and the test fails there instead of hanging.
#include "program_run.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A child that never ends, in each of the ways the harness can be waiting for it.
struct HangingChild {
    const char* name;
    void (*setup)(RunOptions& options, int null_fd);
};

void PrintTo(const HangingChild& c, std::ostream* os) { *os << c.name; }

const HangingChild hanging_children[] = {
    // The program at its first prompt, input left open, both streams read.
    {"BothStreamsCaptured", [](RunOptions& o, int) { o.keep_input_open = true; }},
    // The same with neither stream captured: nothing to read, only the child to wait for.
    {"NeitherStreamCaptured",
     [](RunOptions& o, int null_fd) {
         o.keep_input_open = true;
         o.stdout_fd = null_fd;
         o.stderr_to_stdout = true;
     }},
    // Both streams at their end while the child lives on.
    {"BothStreamsClosedByTheChild",
     [](RunOptions& o, int) {
         o.program = "/bin/sh";
         o.arguments = {"-c", "exec >&- 2>&-; exec sleep 600"};
     }},
};

class HarnessTimeout : public testing::TestWithParam<HangingChild> {};

TEST_P(HarnessTimeout, KillsTheChildAndFails) {
    TempDir dir;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    RunOptions options;
    options.directory = dir.path;
    options.timeout_ms = 300;
    GetParam().setup(options, null_fd);
    ProgramRun run;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(run = run_program_binary(options), "ms and was killed");
    const auto took = std::chrono::steady_clock::now() - start;
    close(null_fd);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGKILL);
    EXPECT_LT(took, std::chrono::seconds(5)) << "the timeout of 300 ms was not kept";
}

INSTANTIATE_TEST_SUITE_P(Waits, HarnessTimeout, testing::ValuesIn(hanging_children),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
