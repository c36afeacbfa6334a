// When two events meet, the first decides the end. A signal that the system delivered before
// a failure (the end of input, a write that fails) is the one reported, however late the
// thread that takes signals runs; of two signals pending together, the one the system hands
// over first; and a signal that lands just before a blocking write still ends the run. Each
// moment is made by holding threads of the program still (traced_threads.h), not by timing.
#include "program_run.h"
#include "program_texts.h"
#include "traced_threads.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

// Why a moment cannot be made here, or empty when it can.
std::string why_no_tracing() {
    if (under_emulation()) return "the threads traced would be the emulator's";
    if (!tracing_possible()) return "this process may not trace its children here";
    return "";
}

// The program's standard input and output as pipes of the test's own, so that a test can
// wait for a prompt, answer it, or end either stream at a moment of its choosing, with the
// program held still meanwhile. Nothing is traced before the program waits at a prompt, so
// only the few calls after it are stepped through.
class OwnPipes {
public:
    OwnPipes() {
        if (pipe2(input_, O_CLOEXEC) != 0 || pipe2(output_, O_CLOEXEC) != 0) std::abort();
        fcntl(output_[0], F_SETFL, O_NONBLOCK);
    }
    ~OwnPipes() {
        for (int fd : {input_[0], input_[1], output_[0], output_[1]})
            if (fd >= 0) close(fd);
    }
    OwnPipes(const OwnPipes&) = delete;
    OwnPipes& operator=(const OwnPipes&) = delete;

    void give_to(RunOptions& options) const {
        options.stdin_fd = input_[0];
        options.stdout_fd = output_[1];
    }
    // Reads standard output until it ends with `text`; false when it does not within 5 s.
    bool read_until(const std::string& text) {
        return within_seconds([&] {
            read_what_is_there();
            return out.size() >= text.size() &&
                   out.compare(out.size() - text.size(), text.size(), text) == 0;
        });
    }
    void read_what_is_there() {
        char buf[4096];
        for (ssize_t n; output_[0] >= 0 && (n = read(output_[0], buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<size_t>(n));
    }
    void answer(const std::string& line) {
        if (write(input_[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            std::abort();
    }
    void end_input() { close_end(input_[1]); }
    void stop_reading_output() { close_end(output_[0]); }
    // Fills the output pipe, so that the program's next write blocks.
    void fill_output() {
        const std::string filler(4096, 'f');
        fcntl(output_[1], F_SETFL, O_NONBLOCK);
        while (write(output_[1], filler.data(), filler.size()) > 0) {
        }
        fcntl(output_[1], F_SETFL, 0);
    }

    std::string out;  // what standard output held so far

private:
    static void close_end(int& fd) {
        close(fd);
        fd = -1;
    }
    int input_[2];
    int output_[2];
};

// ---- A signal before a failure ------------------------------------------------------------

// The failure the main thread meets at its first prompt once let go: it is held at the entry
// of the call that fails, so that the signal is sent before the failure, whatever the
// scheduler does. `bring_about` makes that call fail, with the main thread held.
struct Failing {
    const char* name;
    long syscall_number, first_argument;  // the call that fails
    void (*bring_about)(OwnPipes& pipes);
};

const Failing failings[] = {
    {"EndOfInput", SYS_read, 0, [](OwnPipes& pipes) { pipes.end_input(); }},
    {"FailedWrite", SYS_write, 1,
     [](OwnPipes& pipes) {
         pipes.stop_reading_output();
         pipes.answer("1\n");  // the next prompt goes out
     }},
};

// Where the thread that takes signals is when the failure comes: held before it can take the
// signal (the signal still pending for the process), or held as it returns with the signal
// taken and nothing recorded yet, until the main thread has reached the failure.
enum class Taker { not_running, signal_taken };

// A signal and how it ends the program: an interrupt with its report, or SIGTERM by itself.
struct Ending {
    int signal_number;
    std::string err;
    int exit_status, term_signal;
};

std::vector<Ending> endings() {
    std::vector<Ending> all;
    for (const Interrupt& interrupt : interrupts)
        all.push_back({interrupt.signal_number, interrupt_report(interrupt.event),
                       interrupt.exit_status, interrupt.term_signal});
    all.push_back({SIGTERM, "", -1, SIGTERM});
    return all;
}

struct SignalBeforeFailure {
    Failing failing;
    Taker taker;
    Ending ending;
};

void PrintTo(const SignalBeforeFailure& c, std::ostream* os) {
    *os << c.failing.name << ", signal " << c.ending.signal_number;
}

// Holds the main thread at the failing call and the taking thread as `taker` says, sends the
// signal, then lets the main thread meet the failure (and the taking thread go on once the
// main thread has asked it for what it took). What went wrong, or empty.
std::string make_the_moment(pid_t pid, const SignalBeforeFailure& c, OwnPipes& pipes) {
    TracedThread main_thread, taker;
    if (!pipes.read_until(mode_prompt)) return "the program never asked";
    const pid_t taking = signal_taking_thread(pid);
    if (taking == 0) return "no thread that takes signals";
    if (!trace_thread(pid, main_thread)) return "the main thread could not be held";
    c.failing.bring_about(pipes);
    if (!run_to_call_entry(main_thread, c.failing.syscall_number, c.failing.first_argument)) {
        let_go(main_thread);
        return "the main thread never reached the failing call";
    }
    if (!trace_thread(taking, taker)) {
        let_go(main_thread);
        return "the taking thread could not be held";
    }
    kill(pid, c.ending.signal_number);
    std::string wrong;
    if (c.taker == Taker::not_running) {
        if (!within_seconds([&] {
                return holds_signal(signals_pending_for_process(pid), c.ending.signal_number);
            }))
            wrong = "the signal was never pending";
        let_go(main_thread);
        await_end(taker);
        return wrong;
    }
    if (!run_to_call_return(taker, SYS_rt_sigtimedwait, c.ending.signal_number))
        wrong = "the taking thread never took the signal";
    let_go(main_thread);
    // The main thread has reached the failure once it sends the taking thread a signal of its
    // own (a program that does not ask ends meanwhile).
    within_seconds([&] {
        return ended_by_now(taker) ||
               (signals_pending_for_thread(pid, taking) & ~(uint64_t{1} << (SIGKILL - 1))) != 0;
    });
    let_go(taker);
    return wrong;
}

class SignalBeforeAFailure : public testing::TestWithParam<SignalBeforeFailure> {};

TEST_P(SignalBeforeAFailure, IsTheOneReported) {
    if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
    const SignalBeforeFailure& c = GetParam();
    TempDir dir;
    OwnPipes pipes;
    RunOptions options;
    options.directory = dir.path;
    pipes.give_to(options);
    std::string wrong = "(not traced)";
    options.inspect = [&](pid_t pid) { wrong = make_the_moment(pid, c, pipes); };
    options.timeout_ms = 10000;
    const ProgramRun run = run_program_binary(options);
    pipes.read_what_is_there();

    EXPECT_EQ(wrong, "");
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, c.ending.err);
    EXPECT_EQ(run.exit_status, c.ending.exit_status);
    EXPECT_EQ(run.term_signal, c.ending.term_signal);
    EXPECT_EQ(pipes.out, banner + mode_prompt);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
}

std::vector<SignalBeforeFailure> signal_before_failure_cases() {
    std::vector<SignalBeforeFailure> cases;
    for (const Failing& failing : failings)
        for (const Taker taker : {Taker::not_running, Taker::signal_taken})
            for (const Ending& ending : endings()) cases.push_back({failing, taker, ending});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, SignalBeforeAFailure,
                         testing::ValuesIn(signal_before_failure_cases()), [](const auto& test) {
                             const SignalBeforeFailure& c = test.param;
                             return std::string(c.failing.name) +
                                    (c.taker == Taker::not_running ? "_TakerNotRunning_"
                                                                   : "_SignalTakenNotRecorded_") +
                                    std::to_string(c.ending.signal_number);
                         });

// ---- Two signals pending together -----------------------------------------------------------

// SIGQUIT, then SIGHUP, both pending before any thread of the program runs on: the system
// hands over the lowest-numbered first, so the run ends as SIGHUP asks, however soon the
// second follows. The main thread is held until both have been taken.
TEST(TwoSignalsPendingTogether, EndAsTheOneTakenFirst) {
    if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
    std::string wrong = "(not traced)";
    RunOptions options;
    options.keep_input_open = true;
    options.inspect_after = mode_prompt;
    options.inspect = [&](pid_t pid) {
        TracedThread main_thread, taker;
        const pid_t taking = signal_taking_thread(pid);
        if (taking == 0 || !trace_thread(taking, taker) || !trace_thread(pid, main_thread)) {
            wrong = "the threads could not be held";
            return;
        }
        kill(pid, SIGQUIT);
        kill(pid, SIGHUP);
        const auto both_pending = [&] {
            const uint64_t pending = signals_pending_for_process(pid);
            return holds_signal(pending, SIGQUIT) && holds_signal(pending, SIGHUP);
        };
        const bool pending = within_seconds(both_pending);
        let_go(taker);
        const bool taken = within_seconds([&] { return signals_pending_for_process(pid) == 0; });
        let_go(main_thread);
        wrong = !pending ? "the signals were never pending" : !taken ? "never taken" : "";
    };
    options.timeout_ms = 10000;
    TempDir dir;
    const ProgramRun run = run_with_input(dir.path, "", options);

    EXPECT_EQ(wrong, "");
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, interrupt_report("window-CLOSE"));
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.out, banner + mode_prompt);
}

// ---- A signal just before a blocking write ------------------------------------------------

// Standard output a pipe that nobody reads, full once the program waits at its first prompt,
// so that its next write, after the answer, blocks for good. The interrupt lands after the
// program's last look at the flag and before that write: the main thread is held at the
// write's entry until the signal has been taken and the thread woken, and the wake is spent
// before the write begins. The run must end anyway, soon.
TEST(InterruptJustBeforeABlockingWrite, StillEndsTheRun) {
    if (const std::string why = why_no_tracing(); !why.empty()) GTEST_SKIP() << why;
    OwnPipes pipes;
    std::string wrong = "(not traced)";
    std::chrono::steady_clock::time_point let_go_at{};
    RunOptions options;
    pipes.give_to(options);
    options.inspect = [&](pid_t pid) {
        TracedThread main_thread;
        if (!pipes.read_until(mode_prompt) || !trace_thread(pid, main_thread)) {
            wrong = "the program never asked";
            return;
        }
        pipes.fill_output();
        pipes.answer("1\n");
        if (!run_to_call_entry(main_thread, SYS_write, 1)) {
            wrong = "the program never wrote again";
            return;
        }
        kill(pid, SIGINT);
        const bool woken =
            within_seconds([&] { return signals_pending_for_thread(pid, pid) != 0; });
        let_go_at = std::chrono::steady_clock::now();
        const bool spent = let_go_with_a_signal_spent(main_thread);
        wrong = !woken ? "the main thread was never woken" : !spent ? "the wake was not spent" : "";
    };
    options.timeout_ms = 5000;
    TempDir dir;
    options.directory = dir.path;
    const ProgramRun run = run_program_binary(options);
    const auto ended = std::chrono::steady_clock::now();

    EXPECT_EQ(wrong, "");
    EXPECT_FALSE(run.timed_out) << "the blocked write was never cut short";
    EXPECT_EQ(run.term_signal, SIGINT);
    EXPECT_EQ(run.err, interrupt_report("control-C"));
    const double ms_to_exit = std::chrono::duration<double, std::milli>(ended - let_go_at).count();
    EXPECT_LT(ms_to_exit, 1000);
}

}  // namespace
