// Console interrupts at every kind of moment: waiting at a prompt, in a long statistical run,
// in the echo of a systematic run, in automatic mode, while a results file is being created
// and while a write to the console is blocked. Each must end the program at once with its own
// report and status, and leave only whole lines: on standard output the lines completed
// before it, in the files their header lines.
#include "program_run.h"
#include "program_texts.h"
#include "traced_threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Where the interrupt finds the program, and how the output before it must look.
struct Moment {
    const char* name;
    std::string input;
    std::string signal_after;  // sent once standard output holds this
    int delay_ms;
    std::string prompts;  // the transcript up to the last prompt
    bool files_exist;
    bool (*line_is_expected)(size_t index, const std::string& line);  // lines after the prompts
    size_t least_lines = 0;  // lines after the prompts there must be at least
};

// The echo of `dice` dice with `faces` faces: combination `index` + 1, die 1 fastest.
template <int dice, int faces>
bool is_echo_line(size_t index, const std::string& line) {
    std::string expected;
    for (int die = 0; die < dice; ++die) {
        char field[8];
        std::snprintf(field, sizeof field, "%4d", static_cast<int>(index % faces) + 1);
        expected += field;
        index /= faces;
    }
    return line == expected + "\r\n";
}

bool is_progress_line(size_t, const std::string& line) {
    return line.rfind(progress_start, 0) == 0 && line.find(progress_error) != std::string::npos &&
           line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
}

bool no_line(size_t, const std::string&) { return false; }

// Ten dice with six faces echo for far longer than the run lasts.
const Moment in_the_systematic_echo = {"InTheSystematicEcho", "1\n10\n6\n", faces_prompt,       200,
                                       systematic_dialogue,   true,         is_echo_line<10, 6>};

const Moment moments[] = {
    // Waiting at the first question, input still open: nothing but the banner and the prompt.
    {"AtTheModePrompt", "", mode_prompt, 0, banner + mode_prompt, false, no_line},
    {"AtTheDicePrompt", "1\n", dice_prompt, 20, banner + mode_prompt + dice_prompt, false, no_line},
    // Later prompts too: the answers given so far are on the console, no file exists yet.
    {"AtTheFacesPrompt", "0\n\n100\n2\n", faces_prompt, 0, statistical_dialogue, false, no_line},
    // During a long run of throws, on every processor there is, both files hold their header
    // lines, nothing more; one die and five dice a throw take different paths through the
    // throws, and the dice of each of a dozen throws of 2 * 10^8 dice are split across the
    // processors. The signal comes soon after the last answer: with many processors the runs
    // are short.
    {"InALongStatisticalRun", "0\n\n2147483647\n1\n6\n", faces_prompt, 30, statistical_dialogue,
     true, no_line},
    {"InALongRunOfFiveDice", "0\n\n2147483647\n5\n6\n", faces_prompt, 60, statistical_dialogue,
     true, no_line},
    {"InThrowsOfManyDice", "0\n\n12\n200000000\n1\n", faces_prompt, 30, statistical_dialogue, true,
     no_line},
    in_the_systematic_echo,
    // Once the echo has begun (729 million combinations): the first ones in their order, each
    // line whole and written once.
    {"InTheEchoOfSixDiceWith30Faces", "1\n6\n30\n", "   1   1   1   1   1   1\r\n", 50,
     systematic_dialogue, true, is_echo_line<6, 30>, 1},
    {"InAutomaticMode", "0\n\n0\n1000\n1000\n", faces_prompt, 300, statistical_dialogue, true,
     is_progress_line},
};

struct InterruptCase {
    Interrupt interrupt;
    Moment moment;
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << "signal " << c.interrupt.signal_number << ", exit " << c.interrupt.exit_status
        << ", ended by " << c.interrupt.term_signal;
}

std::vector<InterruptCase> all_cases() {
    std::vector<InterruptCase> cases;
    for (const Moment& moment : moments)
        for (const Interrupt& interrupt : interrupts) cases.push_back({interrupt, moment});
    return cases;
}

// Standard output and the lines after the prompts: whole lines, each as `line_is_expected` says.
void expect_whole_lines(const std::string& out, const Moment& moment) {
    ASSERT_EQ(out.substr(0, moment.prompts.size()), moment.prompts);
    const std::string rest = out.substr(moment.prompts.size());
    size_t at = 0, index = 0;
    while (at < rest.size()) {
        size_t end = rest.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "incomplete last line: " << rest.substr(at);
        const std::string line = rest.substr(at, end + 2 - at);
        ASSERT_TRUE(moment.line_is_expected(index, line)) << "line " << index << ": " << line;
        at = end + 2;
        ++index;
    }
    EXPECT_GE(index, moment.least_lines);
}

// A tenth of a second from signal to exit is the aim; the bound leaves room for a loaded
// machine. Under emulation the times are the emulator's: the bound is left out, the bytes are not.
void expect_quick_exit(double ms_from_signal_to_exit) {
    EXPECT_GE(ms_from_signal_to_exit, 0);
    if (under_emulation())
        std::printf("[ no bound ] under emulation the time to exit is the emulator's\n");
    else
        EXPECT_LT(ms_from_signal_to_exit, 1000);
}

// The program given the moment's answers and sent `signal_number` at the moment.
ProgramRun run_signalled_at(const Moment& moment, const TempDir& dir, int signal_number) {
    RunOptions options;
    options.input = moment.input;
    options.keep_input_open = true;
    options.directory = dir.path;
    options.signal_number = signal_number;
    options.signal_after = moment.signal_after;
    options.signal_delay_ms = moment.delay_ms;
    options.timeout_ms = 20000;
    // An echo runs at some 1 GB/s until the signal comes, and all of it is looked at.
    options.stream_limit = size_t{1} << 30;
    return run_program_binary(options);
}

// What a run ended early at the moment leaves: whole lines on the console, and the files'
// header lines where they were made.
void expect_left_as_at(const ProgramRun& run, const Moment& moment, const TempDir& dir) {
    expect_whole_lines(run.out, moment);
    if (moment.files_exist) {
        EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
        EXPECT_EQ(read_file(dir.file("sum_results.txt")), sum_header);
    } else {
        EXPECT_FALSE(file_exists(dir.file("results.txt")));
        EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
    }
}

class Interrupts : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupts, EndAtOnceWithTheirReportAndOnlyWholeLines) {
    const Interrupt& interrupt = GetParam().interrupt;
    const Moment& moment = GetParam().moment;
    TempDir dir;
    ProgramRun run = run_signalled_at(moment, dir, interrupt.signal_number);

    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, interrupt.term_signal);
    EXPECT_EQ(run.exit_status, interrupt.exit_status);
    EXPECT_EQ(run.err, interrupt_report(interrupt.event));
    expect_quick_exit(run.ms_from_signal_to_exit);
    std::printf("[ latency  ] %s %s: %.1f ms from signal to exit\n", moment.name, interrupt.event,
                run.ms_from_signal_to_exit);
    expect_left_as_at(run, moment, dir);
}

INSTANTIATE_TEST_SUITE_P(Moments, Interrupts, testing::ValuesIn(all_cases()), [](const auto& test) {
    std::string name = std::string(test.param.moment.name) + "_" + test.param.interrupt.event;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
});

// SIGTERM, what kill, timeout and service managers send, at every moment above: the same
// whole lines as an interrupt, no report, and the end by the signal itself, so that a shell
// sees 143.
void PrintTo(const Moment& moment, std::ostream* os) { *os << moment.name; }

class Termination : public testing::TestWithParam<Moment> {};

TEST_P(Termination, EndsBySignalWithOnlyWholeLinesAndNoReport) {
    const Moment& moment = GetParam();
    TempDir dir;
    ProgramRun run = run_signalled_at(moment, dir, SIGTERM);

    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGTERM);
    EXPECT_EQ(run.err, "");
    expect_quick_exit(run.ms_from_signal_to_exit);
    expect_left_as_at(run, moment, dir);
}

INSTANTIATE_TEST_SUITE_P(Moments, Termination, testing::ValuesIn(moments),
                         [](const auto& test) { return std::string(test.param.name); });

// SIGTERM while the rows of sum_results.txt go out: three throws of 3 * 10^6 dice with two
// faces leave the first 1.5 million sums without a case. Whatever the moment, the file keeps
// its header and whole rows only, in their order; the signal is sent once the file holds
// `bytes`, and the rows written until then must all be there.
TEST(Termination, WhileWritingTheRowsKeepsEveryWholeRow) {
    for (const off_t bytes : {off_t{1} << 20, off_t{3} << 20, off_t{5} << 20, off_t{7} << 20}) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        RunOptions options;
        options.input = "0\n\n3\n3000000\n2\n";
        options.directory = dir.path;
        options.inspect_after = faces_prompt;
        options.inspect = [&](pid_t pid) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            struct stat info = {};
            while (
                (stat(dir.file("sum_results.txt").c_str(), &info) != 0 || info.st_size < bytes) &&
                std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            kill(pid, SIGTERM);
        };
        options.timeout_ms = 20000;
        ProgramRun run = run_program_binary(options);

        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.term_signal, SIGTERM);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, statistical_dialogue);
        EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
        const std::string sums = read_file(dir.file("sum_results.txt"));
        ASSERT_EQ(sums.substr(0, sum_header.size()), sum_header);
        std::string expected = sum_header;
        for (int sum = 3000000; expected.size() < sums.size(); ++sum)
            expected += result_row(std::to_string(sum), "0", "0.0", 0);
        EXPECT_EQ(sums.size(), expected.size()) << "a row cut short";
        EXPECT_GE(sums.size(), static_cast<size_t>(bytes));
        EXPECT_TRUE(sums == expected.substr(0, sums.size())) << "rows not in their order";
    }
}

// Whether every thread of the process is stopped (by a signal, or held by a tracer).
bool all_threads_stopped(pid_t pid) {
    std::error_code error;
    bool any = false;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && it != end; it.increment(error)) {
        const std::string stat = read_file(it->path() / "stat");
        const size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
        if (stat[name_end + 2] != 'T' && stat[name_end + 2] != 't') return false;
        any = true;
    }
    return any;
}

// SIGTERM while rows of sum_results.txt wait in the buffer (the same run as above): the
// failure path writes them, and takes back a row that the file size limit cuts short. The
// program is stopped once the file holds 2 MiB, so that what is on disk at the signal is
// known, and goes on with SIGTERM pending. `limit_beyond` is the file size limit set then,
// beyond what is on disk (0 for none). With a limit, which comes first is made on purpose:
// the main thread held until the signal is recorded, so that it sees the signal at its next
// write with a buffer full of rows and meets the limit in the failure path; or the thread
// that takes signals held, so that the main thread meets the limit first, with the signal
// delivered and not yet taken, which then decides the end.
enum class FirstEvent { either, signal_recorded, limit_met };

struct BufferedRowsCase {
    const char* name;
    off_t limit_beyond;
    FirstEvent first;
};

void PrintTo(const BufferedRowsCase& c, std::ostream* os) { *os << c.name; }

class RowsInTheBuffer : public testing::TestWithParam<BufferedRowsCase> {};

TEST_P(RowsInTheBuffer, AreWrittenAsWholeRowsOnTermination) {
    const BufferedRowsCase& c = GetParam();
    if (c.first != FirstEvent::either && (under_emulation() || !tracing_possible()))
        GTEST_SKIP() << "the threads cannot be held here";
    TempDir dir;
    RunOptions options;
    options.input = "0\n\n3\n3000000\n2\n";
    options.directory = dir.path;
    options.inspect_after = faces_prompt;
    off_t on_disk = -1;
    bool held = true;
    options.inspect = [&](pid_t pid) {
        const std::string sums = dir.file("sum_results.txt");
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        struct stat info = {};
        while ((stat(sums.c_str(), &info) != 0 || info.st_size < (off_t{2} << 20)) &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        TracedThread main_thread, taker;
        if (c.first == FirstEvent::signal_recorded) held = trace_thread(pid, main_thread);
        if (c.first == FirstEvent::limit_met) {
            const pid_t taking = signal_taking_thread(pid);
            held = taking != 0 && trace_thread(taking, taker);
        }
        kill(pid, SIGSTOP);
        while (!all_threads_stopped(pid) && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        if (stat(sums.c_str(), &info) == 0) on_disk = info.st_size;
        if (c.limit_beyond > 0) {
            const rlim_t bytes = static_cast<rlim_t>(on_disk + c.limit_beyond);
            const rlimit limit{bytes, bytes};
            EXPECT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
        }
        kill(pid, SIGTERM);
        kill(pid, SIGCONT);
        if (c.first == FirstEvent::signal_recorded) {
            // Recorded once the taking thread has woken the main thread.
            held &= within_seconds([&] { return signals_pending_for_thread(pid, pid) != 0; });
            let_go(main_thread);
        }
        if (c.first == FirstEvent::limit_met) await_end(taker);
    };
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);

    EXPECT_TRUE(held) << "the moment was not made";
    EXPECT_EQ(run.term_signal, SIGTERM);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, statistical_dialogue);
    EXPECT_EQ(read_file(dir.file("results.txt")), at_least_header);
    const std::string sums = read_file(dir.file("sum_results.txt"));
    ASSERT_GE(on_disk, off_t{2} << 20) << "the rows never reached 2 MiB";
    EXPECT_GT(static_cast<off_t>(sums.size()), on_disk) << "the buffered rows were lost";
    if (c.limit_beyond > 0) {
        EXPECT_LE(static_cast<off_t>(sums.size()), on_disk + c.limit_beyond);
    }
    std::string expected = sum_header;
    for (int sum = 3000000; expected.size() < sums.size(); ++sum)
        expected += result_row(std::to_string(sum), "0", "0.0", 0);
    EXPECT_EQ(sums.size(), expected.size()) << "a row cut short";
    EXPECT_TRUE(sums == expected.substr(0, sums.size())) << "rows not in their order";
}

INSTANTIATE_TEST_SUITE_P(Termination, RowsInTheBuffer,
                         testing::Values(BufferedRowsCase{"NoLimit", 0, FirstEvent::either},
                                         BufferedRowsCase{"FileSizeLimitWithinThem", 300000,
                                                          FirstEvent::signal_recorded},
                                         BufferedRowsCase{"FileSizeLimitMetBeforeTheSignalIsTaken",
                                                          300000, FirstEvent::limit_met}),
                         [](const auto& test) { return std::string(test.param.name); });

// SIGTERM inherited as ignored stays ignored: the run goes on to a later interrupt.
TEST(Termination, InheritedAsIgnoredStaysIgnored) {
    TempDir dir;
    RunOptions options;
    options.input = "1\n";
    options.keep_input_open = true;
    options.directory = dir.path;
    options.ignored_at_start = {SIGTERM};
    options.inspect_after = dice_prompt;
    options.inspect = [](pid_t pid) {
        kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    options.signal_number = SIGINT;
    options.signal_after = dice_prompt;
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.out, banner + mode_prompt + dice_prompt);
}

// Control-C at the terminal reaches a shell's loop and the program it runs together. bash goes
// on with the loop when its child merely exits, and stops it when the child ended by SIGINT
// itself: three runs waiting at their first prompt, one SIGINT to the group once the first is
// under way, and the loop ends with that run's report alone.
TEST(Interrupts, ControlCStopsAShellLoop) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    TempDir dir;
    RunOptions options;
    options.program = "/bin/bash";
    options.arguments = {"-c", "for run in 1 2 3; do \"$0\"; done", program_path()};
    options.keep_input_open = true;
    options.directory = dir.path;
    options.signal_process_group = true;
    options.signal_number = SIGINT;
    options.signal_after = mode_prompt;
    options.timeout_ms = 10000;
    ProgramRun run = run_program_binary(options);
    EXPECT_FALSE(run.timed_out) << "the loop went on";
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.out, banner + mode_prompt);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
}

// Every interrupt signal that the program was started with ignored stays ignored: under nohup
// (SIGHUP), as a script's background job (SIGINT and SIGQUIT), or with one of them alone. Each
// ignored one is sent at the dice prompt and changes nothing; the run goes on to the next
// interrupt, which ends it as usual.
TEST(Interrupts, InheritedAsIgnoredStayIgnored) {
    struct IgnoredCase {
        const char* name;
        std::vector<int> ignored;
        Interrupt then;
    };
    const Interrupt &control_c = interrupts[0], &control_break = interrupts[1],
                    &window_close = interrupts[2];
    const IgnoredCase cases[] = {
        {"nohup", {SIGHUP}, control_c},
        {"background job", {SIGINT, SIGQUIT}, window_close},
        {"SIGINT alone", {SIGINT}, control_break},
        {"SIGQUIT alone", {SIGQUIT}, control_c},
        {"all four", {SIGINT, SIGQUIT, SIGHUP, SIGTERM}, control_c},
    };
    for (const IgnoredCase& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ends =
            std::find(c.ignored.begin(), c.ignored.end(), c.then.signal_number) == c.ignored.end();
        TempDir dir;
        RunOptions options;
        options.input = "1\n";
        options.keep_input_open = true;
        options.directory = dir.path;
        options.ignored_at_start = c.ignored;
        options.inspect_after = dice_prompt;
        options.inspect = [&](pid_t pid) {
            for (int s : c.ignored) kill(pid, s);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };
        options.signal_number = ends ? c.then.signal_number : SIGKILL;
        options.signal_after = dice_prompt;
        options.timeout_ms = 20000;
        ProgramRun run = run_program_binary(options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.out, banner + mode_prompt + dice_prompt);
        if (!ends) {  // nothing to interrupt it with: it must still be waiting for the answer
            EXPECT_EQ(run.term_signal, SIGKILL);
            EXPECT_EQ(run.err, "");
            continue;
        }
        EXPECT_EQ(run.term_signal, c.then.term_signal);
        EXPECT_EQ(run.exit_status, c.then.exit_status);
        EXPECT_EQ(run.err, interrupt_report(c.then.event));
    }
}

// The signals each thread of the program blocks, by thread id, as the system shows them.
std::map<pid_t, uint64_t> blocked_signals_of_threads(pid_t pid) {
    std::map<pid_t, uint64_t> masks;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && it != end; it.increment(error)) {
        std::ifstream status(it->path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigBlk:", 0) == 0)
                masks[std::stoi(it->path().filename())] = std::stoull(line.substr(7), nullptr, 16);
    }
    return masks;
}

// During a long run on every processor, every thread of the program but one blocks the four
// interrupt signals, the main thread too: the one is the thread that waits for them (a thread
// waiting for signals shows them unblocked meanwhile), and it takes them at once, where one
// that computes would take them at its next turn on a busy processor. The run still ends at
// the interrupt.
TEST(Interrupts, EveryThreadButTheOneThatWaitsBlocksTheInterruptSignals) {
    if (under_emulation()) GTEST_SKIP() << "the emulator's threads and masks are its own";
    std::map<pid_t, uint64_t> masks;
    pid_t program = 0;
    RunOptions options;
    options.keep_input_open = true;
    options.inspect_after = faces_prompt;
    options.inspect = [&](pid_t pid) {
        // The workers, where there are processors for them, start soon after the last answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        masks = blocked_signals_of_threads(pid);
        program = pid;
    };
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.timeout_ms = 20000;
    TempDir dir;
    const ProgramRun run = run_with_input(dir.path, "0\n\n2147483647\n5\n6\n", options);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    ASSERT_EQ(masks.count(program), 1u) << "no main thread seen";
    std::printf("[ threads  ] %zu threads, each mask looked at\n", masks.size());
    int taking = 0;
    for (const auto& [thread, mask] : masks) {
        bool blocks_all = true;
        for (const int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM})
            blocks_all &= ((mask >> (s - 1)) & 1) != 0;
        EXPECT_TRUE(blocks_all || thread != program)
            << "the main thread takes them: " << std::hex << mask;
        taking += blocks_all ? 0 : 1;
    }
    EXPECT_EQ(taking, 1) << "threads that do not block them all";
}

// Where the system gives the program no thread at all, the main thread takes the interrupts
// itself, with the signals unblocked, and each ends the run as before: at a prompt, in a long
// run (on one thread), and while a results file that is a FIFO blocks its creation.
TEST(Interrupts, WithoutAThreadTheMainThreadTakesThem) {
    if (under_emulation())
        GTEST_SKIP() << "the filter that refuses threads would bind the emulator";
    const Moment& at_the_prompt = moments[1];
    const Moment& in_a_long_run = moments[3];
    for (const Moment* moment : {&at_the_prompt, &in_a_long_run}) {
        for (const Interrupt& interrupt : interrupts) {
            SCOPED_TRACE(std::string(moment->name) + " " + interrupt.event);
            TempDir dir;
            RunOptions options;
            options.input = moment->input;
            options.keep_input_open = true;
            options.directory = dir.path;
            options.threads_refused = true;
            std::map<pid_t, uint64_t> masks;
            options.inspect_after = moment->signal_after;
            options.inspect = [&](pid_t pid) { masks = blocked_signals_of_threads(pid); };
            options.signal_number = interrupt.signal_number;
            options.signal_after = moment->signal_after;
            options.signal_delay_ms = moment->delay_ms;
            options.timeout_ms = 20000;
            const ProgramRun run = run_program_binary(options);
            if (run.exit_status == 125) GTEST_SKIP() << "threads cannot be refused here";
            EXPECT_FALSE(run.timed_out);
            EXPECT_EQ(run.term_signal, interrupt.term_signal);
            EXPECT_EQ(run.exit_status, interrupt.exit_status);
            EXPECT_EQ(run.err, interrupt_report(interrupt.event));
            expect_left_as_at(run, *moment, dir);
            ASSERT_EQ(masks.size(), 1u) << "a thread started";
            EXPECT_EQ((masks.begin()->second >> (interrupt.signal_number - 1)) & 1, 0u);
        }
    }
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("results.txt").c_str(), 0644), 0);
    RunOptions options;
    options.directory = dir.path;
    options.input = "1\n1\n6\n";
    options.keep_input_open = true;
    options.threads_refused = true;
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.signal_delay_ms = 100;
    options.timeout_ms = 20000;
    const ProgramRun run = run_program_binary(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
}

// Standard output and standard error one pipe that nobody reads, full of the echo: flushing
// the console and writing the report share one deadline, so the interrupt still ends the run
// at once (the report cannot go out).
TEST(InterruptWhileWriting, EndsAtOnceWhenOutputAndReportShareAFullPipe) {
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    RunOptions options;
    options.input = "1\n10\n6\n";
    options.keep_input_open = true;
    options.directory = dir.path;
    options.stdout_fd = pipe_fds[1];
    options.stderr_to_stdout = true;
    options.signal_number = SIGINT;
    options.signal_delay_ms = 300;
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    close(pipe_fds[1]);
    close(pipe_fds[0]);

    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.exit_status, -1);
    expect_quick_exit(run.ms_from_signal_to_exit);
    std::printf("[ latency  ] one full pipe for output and report: %.1f ms from signal to exit\n",
                run.ms_from_signal_to_exit);
    // Here the end waits out the whole deadline of 50 ms, and the rest is this machine's
    // load: a deadline ten times as long would not fit.
    if (!under_emulation()) {
        EXPECT_LT(run.ms_from_signal_to_exit, 400);
    }
}

// An interrupt that comes between the look at the flag and the wait for room in a full
// non-blocking pipe that nobody reads: the wait must see it (through the wake pipe) and end
// the run at once, not wait for a reader. The moment is made exactly by tracing the program:
// the signal is delivered as its write to standard output returns EAGAIN, before the wait;
// with the thread that takes signals, and where no thread can start, so that the main thread
// takes the signal itself, there, and nothing but the wake pipe can cut the wait short.
class WaitForRoom : public testing::TestWithParam<bool> {};

TEST_P(WaitForRoom, AnInterruptArrivingJustBeforeItEndsTheRunAtOnce) {
    if (under_emulation()) GTEST_SKIP() << "the system calls traced would be the emulator's";
    if (!tracing_possible()) GTEST_SKIP() << "this process may not trace its children here";
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), 0);
    RunOptions options;
    options.input = "1\n10\n6\n";
    options.keep_input_open = true;
    options.directory = dir.path;
    options.stdout_fd = pipe_fds[1];
    options.threads_refused = GetParam();
    bool signalled = false;
    std::chrono::steady_clock::time_point when{};
    options.inspect = [&](pid_t pid) {
        signalled = signal_at_syscall_return(pid, SYS_write, 1, -EAGAIN, SIGINT);
        when = std::chrono::steady_clock::now();
    };
    options.timeout_ms = 5000;
    ProgramRun run = run_program_binary(options);
    const auto ended = std::chrono::steady_clock::now();
    close(pipe_fds[1]);
    close(pipe_fds[0]);
    if (run.exit_status == 125) GTEST_SKIP() << "threads cannot be refused here";

    ASSERT_TRUE(signalled) << "the program never found the pipe full";
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    expect_quick_exit(std::chrono::duration<double, std::milli>(ended - when).count());
}

INSTANTIATE_TEST_SUITE_P(InterruptWhileWriting, WaitForRoom, testing::Bool(), [](const auto& test) {
    return std::string(test.param ? "WithoutThreads" : "WithTheTakingThread");
});

// How the reader drains the pipe once it is back: all at once, or a page every 20 ms, so that
// the failure path's deadline passes with output still to send.
struct LateReader {
    const char* name;
    const Moment* moment;  // the run, and how its lines look
    size_t first;          // what the reader takes before it stops reading
    size_t piece;          // the most one read takes once it is back
    int pause_ms;          // between those reads
};

void PrintTo(const LateReader& r, std::ostream* os) { *os << r.name; }

class InterruptWhileWriting : public testing::TestWithParam<LateReader> {};

// The echo fills a pipe nobody reads, the interrupt cuts the blocked write short, and only
// then does the reader drain the pipe: the rest of the output must follow once, from where the
// cut write stopped, not from the start of the buffer again, and end with a whole line where
// the deadline cuts it. The write cut short goes straight from the program's lines (the echo
// of ten dice) or from its buffer (the lines of a thousand dice of one combination); a reader
// that has taken some of it first makes the cut fall within the buffer.
TEST_P(InterruptWhileWriting, SendsTheRestOfTheOutputOnce) {
    const LateReader& late = GetParam();
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    std::string out;
    std::atomic<pid_t> program{0};
    std::chrono::steady_clock::time_point signalled{};
    // The reader sends the signal itself, 300 ms after it has stopped reading (the program
    // blocked long since, however slowly it started), and is back 10 ms later, well within
    // the failure path's deadline.
    std::thread reader([&] {
        char buf[65536];
        ssize_t n = 1;
        while (out.size() < late.first &&
               (n = read(pipe_fds[0], buf, std::min(sizeof buf, late.first - out.size()))) > 0)
            out.append(buf, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        signalled = std::chrono::steady_clock::now();
        if (const pid_t pid = program.load(); pid > 0) kill(pid, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (n > 0 && (n = read(pipe_fds[0], buf, std::min(sizeof buf, late.piece))) > 0) {
            out.append(buf, static_cast<size_t>(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(late.pause_ms));
        }
    });
    RunOptions options;
    options.input = late.moment->input;
    options.keep_input_open = true;
    options.directory = dir.path;
    options.stdout_fd = pipe_fds[1];
    options.inspect = [&](pid_t pid) { program = pid; };
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    const auto ended = std::chrono::steady_clock::now();
    close(pipe_fds[1]);
    reader.join();
    close(pipe_fds[0]);
    const double ms_to_exit = std::chrono::duration<double, std::milli>(ended - signalled).count();

    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    expect_quick_exit(ms_to_exit);
    expect_whole_lines(out, *late.moment);
    EXPECT_GT(out.size(), late.first + 65536);  // more than the pipe held when the write was cut
}

// The echo of one combination of 10^8 dice of one face: lines of a thousand dice.
bool is_line_of_a_thousand_ones(size_t, const std::string& line) {
    std::string expected;
    for (int die = 0; die < 1000; ++die) expected += "   1";
    return line == expected + "\r\n";
}
const Moment in_the_echo_of_one_combination = {
    "InTheEchoOfOneCombination", "1\n100000000\n1\n", "", 0, systematic_dialogue, true,
    is_line_of_a_thousand_ones};

INSTANTIATE_TEST_SUITE_P(
    Readers, InterruptWhileWriting,
    testing::Values(LateReader{"AllAtOnce", &in_the_systematic_echo, 0, 65536, 0},
                    LateReader{"APageEvery20ms", &in_the_systematic_echo, 0, 4096, 20},
                    LateReader{"FiveMiBThenAllAtOnce", &in_the_echo_of_one_combination, 5 << 20,
                               65536, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// A FIFO in the place of results.txt blocks its creation; an interrupt still ends the run.
TEST(Interrupts, WhileCreatingAResultsFileThatBlocks) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("results.txt").c_str(), 0644), 0);
    RunOptions options;
    options.directory = dir.path;
    options.input = "1\n1\n6\n";
    options.keep_input_open = true;  // the program must not see the end of input first
    options.signal_number = SIGINT;
    options.signal_after = faces_prompt;
    options.signal_delay_ms = 100;
    options.timeout_ms = 20000;
    ProgramRun run = run_program_binary(options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.exit_status, -1);
    EXPECT_EQ(run.out, systematic_dialogue);
    EXPECT_FALSE(file_exists(dir.file("sum_results.txt")));
}

}  // namespace
