// Whole statistical runs on every lane path, chosen by name, on all the
// processors the tests may use and on one: the same bytes on the console and in both files.
// A name the processor has no path for falls back to its best one, so every name runs here;
// on x86-64 the AVX-512 kernels run as well, over their emulation, in a test build of the
// program that has them as one more path. --version names the lane path a run takes.
#include "core/program.h"
#include "program_run.h"
#include "program_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Shape {
    const char* what;
    const char* input;  // mode, seed reply, throws (0 = automatic), dice, faces
};

// One, two and many dice, in every layout of the counts: by pair of faces (at most 16), joint
// table, two tables in lane copies, a thread's own copy; throws cut across threads (when the
// run is large enough for them), runs that do not divide among the lanes, automatic mode's
// batches. Face counts stay small enough for results files of a few megabytes.
constexpr Shape shapes[] = {
    {"2d6", "0\n\n3000017\n2\n6\n"},
    {"2d16_by_pairs", "0\n77\n2500003\n2\n16\n"},
    {"2d17_two_tables", "0\n-5\n2500001\n2\n17\n"},
    {"10d6", "0\n\n600011\n10\n6\n"},
    {"3d100_in_lane_copies", "0\n9\n1000003\n3\n100\n"},
    {"1d1000", "0\n\n5000011\n1\n1000\n"},
    {"1d5003", "0\n8\n3000001\n1\n5003\n"},
    {"2d4099_own_copies", "0\n12\n2000003\n2\n4099\n"},
    {"7d5", "0\n1\n1234567\n7\n5\n"},
    {"200_throws_of_20000d6", "0\n4\n200\n20000\n6\n"},
    {"automatic_1d6", "0\n\n0\n1\n6\n"},
    {"automatic_3d6", "0\n21\n0\n3\n6\n"},
    {"automatic_2d1000", "0\n\n0\n2\n1000\n"},
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.what; }

// Every path by name, through the program or, for the emulated one, the test build.
struct Named {
    const char* lanes;
    const char* program;  // null for the program under test
};
constexpr Named paths[] = {
    {"portable", nullptr},
    {"avx2", nullptr},
    {"avx512", nullptr},
    {"other", nullptr},
#if defined(EMULATED_LANES_BINARY)
    {"avx512_emulated", EMULATED_LANES_BINARY},
#endif
};

RunWithFiles run_on(const Shape& shape, const std::string& lanes, bool one_processor,
                    const char* program = nullptr) {
    RunOptions options;
    if (program != nullptr) options.program = program;
    options.environment = {"TUMBRILCOXAST_LANES=" + lanes};
    options.one_processor = one_processor;
    return run_with_files(shape.input, options);
}

}  // namespace

class LanePaths : public testing::TestWithParam<Shape> {};

TEST_P(LanePaths, EveryPathWritesTheSameBytes) {
    const Shape& shape = GetParam();
    const RunWithFiles expected = run_on(shape, "portable", true);
    EXPECT_EQ(expected.run.exit_status, 0);
    EXPECT_EQ(expected.run.err, "");
    EXPECT_NE(expected.at_least, "");
    for (const Named& path : paths) {
        for (bool one_processor : {false, true}) {
            const RunWithFiles got = run_on(shape, path.lanes, one_processor, path.program);
            const std::string where =
                std::string(path.lanes) + (one_processor ? ", one processor" : ", threads");
            EXPECT_EQ(got.run.exit_status, expected.run.exit_status) << where;
            EXPECT_EQ(got.run.err, expected.run.err) << where;
            EXPECT_EQ(got.run.out, expected.run.out) << where;
            EXPECT_EQ(got.at_least, expected.at_least) << where;
            EXPECT_EQ(got.sums, expected.sums) << where;
        }
    }
}

namespace {

// Whether this processor runs a path, as its own instructions tell.
bool processor_runs(const std::string& path) {
    if (path == "portable") return true;
#if defined(__x86_64__) || defined(__i386__)
    if (path == "avx2") return __builtin_cpu_supports("avx2");
    if (path == "avx512")
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
               __builtin_cpu_supports("avx512vl");
#endif
    return false;
}

std::string version_lanes(const std::vector<std::string>& environment,
                          const char* program = nullptr) {
    RunOptions options;
    if (program != nullptr) options.program = program;
    options.arguments = {"--version"};
    options.environment = environment;
    const ProgramRun run = run_program_binary(options);
    EXPECT_EQ(run.exit_status, 0);
    const std::string first = "tumbrilcoxast " TUMBRIL_VERSION "\n";
    EXPECT_EQ(run.out.substr(0, first.size()), first);
    return run.out.substr(std::min(first.size(), run.out.size()));
}

}  // namespace

// --version names the path a run takes, from the same choice: each path the processor runs by
// its name, and the best one it runs for a path it lacks, any other name, or none.
TEST(LanePaths, VersionNamesThePathARunTakes) {
    const std::string best = processor_runs("avx512") ? "avx512"
                             : processor_runs("avx2") ? "avx2"
                                                      : "portable";
    EXPECT_EQ(version_lanes({}), "corsie: " + best + "\n");
    for (const char* name : {"portable", "avx2", "avx512"})
        EXPECT_EQ(version_lanes({std::string("TUMBRILCOXAST_LANES=") + name}),
                  "corsie: " + (processor_runs(name) ? std::string(name) : best) + "\n")
            << name;
    for (const char* name : {"other", "", "AVX2", "portable ", "avx"})
        EXPECT_EQ(version_lanes({std::string("TUMBRILCOXAST_LANES=") + name}),
                  "corsie: " + best + "\n")
            << "'" << name << "'";
#if defined(EMULATED_LANES_BINARY)
    // The test build takes its emulated path by name, so that the whole runs above go
    // through the emulation and not through a fallback; the program has no such path.
    EXPECT_EQ(version_lanes({"TUMBRILCOXAST_LANES=avx512_emulated"}, EMULATED_LANES_BINARY),
              "corsie: avx512_emulated\n");
    EXPECT_EQ(version_lanes({"TUMBRILCOXAST_LANES=avx512_emulated"}), "corsie: " + best + "\n");
#endif
}

INSTANTIATE_TEST_SUITE_P(Shapes, LanePaths, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape>& test) { return test.param.what; });

namespace {

// Long runs on one processor, where the one thread's own looks at the flag are all there is:
// throws of one die and of five, each a chunk of many throws through the lanes, and throws of
// so many dice that each lane's throw is a chunk of its own, with at least as many throws as
// the widest path has lanes.
constexpr Shape long_runs[] = {
    {"LongRunOfOneDie", "0\n\n2147483647\n1\n6\n"},
    {"LongRunOfFiveDice", "0\n\n2147483647\n5\n6\n"},
    {"ThrowsOf500MillionDice", "0\n\n40\n500000000\n1\n"},
};

struct InterruptedRun {
    Named path;
    Shape shape;
};

void PrintTo(const InterruptedRun& run, std::ostream* out) {
    *out << run.path.lanes << ", " << run.shape.what;
}

std::vector<InterruptedRun> interrupted_runs() {
    std::vector<InterruptedRun> runs;
    for (const Named& path : paths)
        for (const Shape& shape : long_runs) runs.push_back({path, shape});
    return runs;
}

}  // namespace

class LanePathInterrupted : public testing::TestWithParam<InterruptedRun> {};

// The processor time the process has had so far, in clock ticks, user and system.
long processor_ticks(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    for (int i = 3; i < 14 && fields >> field; ++i) {
    }
    long user = 0, system = 0;
    fields >> user >> system;
    return fields ? user + system : -1;
}

// Waits until the process has computed for a tenth of a second (past every path's first look
// at the flag, however busy the processor it shares), or has ended.
void wait_until_well_under_way(pid_t pid) {
    const long ticks = sysconf(_SC_CLK_TCK) / 10;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (long now; (now = processor_ticks(pid)) >= 0 && now < ticks &&
                   std::chrono::steady_clock::now() < give_up;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Control-C during the throws ends the run at once on every lane path: each looks at the flag
// within about a millisecond of its work, however many dice a throw has. An unoptimised or
// instrumented build takes longer for the same work, the emulated path most.
TEST_P(LanePathInterrupted, OnOneProcessorEndsAtOnce) {
    const InterruptedRun& c = GetParam();
    RunOptions options;
    if (c.path.program != nullptr) options.program = c.path.program;
    options.environment = {std::string("TUMBRILCOXAST_LANES=") + c.path.lanes};
    options.one_processor = true;
    options.keep_input_open = true;
    options.inspect_after = faces_prompt;
    options.inspect = wait_until_well_under_way;
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.timeout_ms = 5000 * time_scale;
    TempDir dir;
    const ProgramRun run = run_with_input(dir.path, c.shape.input, options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.out, statistical_dialogue);
    std::printf("[ latency  ] %.1f ms from signal to exit\n", run.ms_from_signal_to_exit);
    if (!under_emulation()) {
        EXPECT_LT(run.ms_from_signal_to_exit, 1000 * time_scale);
    }
}

INSTANTIATE_TEST_SUITE_P(LongRuns, LanePathInterrupted, testing::ValuesIn(interrupted_runs()),
                         [](const testing::TestParamInfo<InterruptedRun>& test) {
                             return std::string(test.param.path.lanes) + "_" +
                                    test.param.shape.what;
                         });
