// The harness's own bounds: whatever a fault makes the program do, the run it starts ends
// within its timeout, killed, and the test fails there instead of hanging; and the processor
// its runs on one processor take.
#include "program_run.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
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

// An environment variable set for the object's life, then as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (before_)
            setenv(name_, before_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

// The runs on one processor take the one ctest allotted the test, as ctest tells it, and the
// first usable one when it allotted none, none of this kind, or one the test may not use.
TEST(HarnessProcessor, IsTheOneCtestAllottedWhereItIsUsable) {
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    int first = -1, last = -1;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(static_cast<size_t>(i), &usable)) {
            if (first < 0) first = i;
            last = i;
        }
    const std::string last_allotted = "id:" + std::to_string(last) + ",slots:1";
    const std::string unusable = "id:" + std::to_string(CPU_SETSIZE) + ",slots:1";
    struct Case {
        const char* count;
        const char* name;
        const char* allotment;
        int processor;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, first},
        {"1", "processors", last_allotted.c_str(), last},
        {"1", "processors", unusable.c_str(), first},
        {"1", "processors", "id:x,slots:1", first},
        {"1", "memory", last_allotted.c_str(), first},
        {"0", "processors", last_allotted.c_str(), first},
    };
    for (const Case& c : cases) {
        const ScopedVariable count("CTEST_RESOURCE_GROUP_COUNT", c.count);
        const ScopedVariable name("CTEST_RESOURCE_GROUP_0", c.name);
        const ScopedVariable allotment("CTEST_RESOURCE_GROUP_0_PROCESSORS", c.allotment);
        EXPECT_EQ(one_usable_processor(), c.processor)
            << (c.name ? c.name : "none") << " " << (c.allotment ? c.allotment : "");
    }
}

}  // namespace
