// A session in a real terminal (tmux): the answers are typed, the screen is read back. Pins
// what a pipe cannot show: that each prompt is on the screen before the program waits for the
// answer, that the typed answers and the echo lines sit where they belong, that the interrupt
// key at a prompt ends the program with its report, and that a long run shows its share
// line and erases it again, at its end or before the report, on a wide screen and a narrow
// one, and on one narrowed under the line; and that a pipe gets no byte of that line. Below,
// the share line's own bytes, read raw from a pseudo-terminal of the program's own: when it
// first shows, how often it is rewritten, its share, that it fits the terminal's width, which
// stream decides, and that automatic mode shows none.
#include "program_run.h"
#include "program_texts.h"
#include "pseudo_terminal.h"
#include "traced_threads.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether the process has ended (a zombie that nobody has reaped yet has ended too).
bool process_gone(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return true;
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t name_end = stat.rfind(')');
    return name_end == std::string::npos || stat.compare(name_end, 3, ") Z") == 0;
}

std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// One tmux server of our own, gone with the object and leaving nothing behind: its socket is
// in the test's own fresh folder (never in tmux's shared one), so that tests running side by
// side never share a server, and goes with the folder.
class Terminal {
public:
    // `launcher` comes before the program's path in the command; the screen is `columns` wide
    // and `rows` high.
    explicit Terminal(const TempDir& dir, const std::string& launcher = "", int columns = 200,
                      int rows = 30)
        : socket_(dir.file("tmux.socket")), status_file_(dir.file("exit_status")) {
        write_file(dir.file("tmux.conf"), "set -g remain-on-exit on\n");
        // tmux does not always collect the status of a pane that ends while other servers
        // run, so a shell keeps it. The shell catches the interrupt keys and does nothing, so
        // that it outlives the program to write the status; a caught signal is the default
        // again in the program, which an ignored one would not be.
        write_file(dir.file("run.sh"), "trap : INT QUIT\ncd '" + dir.path + "' && " + launcher +
                                           "'" + program_path() + "'\necho $? > '" + status_file_ +
                                           ".part' && mv '" + status_file_ + ".part' '" +
                                           status_file_ + "'\n");
        command("-f '" + dir.file("tmux.conf") + "' new-session -d -s run -x " +
                std::to_string(columns) + " -y " + std::to_string(rows) + " \"sh '" +
                dir.file("run.sh") + "'\"");
        std::istringstream(command("display-message -p -t run '#{pid} #{pane_pid}'")) >> server_ >>
            pane_;
    }
    // The server and the pane's shell end with kill-server, but not at once: waited for, so
    // that no process of the test outlives it.
    ~Terminal() {
        command("kill-server");
        for (int i = 0; i < 500 && !(process_gone(server_) && process_gone(pane_)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(process_gone(server_) && process_gone(pane_)) << "tmux left running";
    }

    static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

    void type(const std::string& keys) { command("send-keys -t run " + keys); }
    // The screen with the lines scrolled off it, one string per line, trailing blanks trimmed;
    // a line that the terminal wrapped onto more rows is one.
    std::vector<std::string> screen() { return captured("-J "); }
    // The same, a string for each row of the screen.
    std::vector<std::string> rows() { return captured(""); }
    // The screen made `columns` wide, as a terminal's window is.
    void resize(int columns) { command("resize-window -t run -x " + std::to_string(columns)); }
    // The process the pane's shell runs (the program, once it has started), 0 before it has.
    pid_t program_pid() {
        std::istringstream children(read_file("/proc/" + std::to_string(pane_) + "/task/" +
                                              std::to_string(pane_) + "/children"));
        pid_t pid = 0;
        children >> pid;
        return pid;
    }
    // Waits until the screen's lines (or its rows) pass `test`; false after `seconds`, or
    // when the program has ended and its last bytes have not made them pass (so that a test
    // fails there, rather than at ctest's timeout, which leaves the server behind).
    bool wait_for_screen(const std::function<bool(const std::vector<std::string>&)>& test,
                         int seconds = 5, bool by_rows = false) {
        for (int i = 0; i < 100 * seconds; ++i) {
            if (test(by_rows ? rows() : screen())) return true;
            if (file_exists(status_file_)) {
                wait_until_screen_settles();
                return test(by_rows ? rows() : screen());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits until the last line of the screen holding something is `line`; false after 5 s.
    bool wait_for_last_line(const std::string& line) {
        return wait_for_screen([&](const std::vector<std::string>& lines) {
            return !lines.empty() && lines.back() == line;
        });
    }
    // The program's exit status as the shell shows it once it has ended (128 + the signal for
    // an end by a signal), or -1 after `seconds`.
    int exit_status(int seconds = 5) {
        for (int i = 0; i < 100 * seconds; ++i) {
            if (file_exists(status_file_)) {
                wait_until_screen_settles();
                return std::atoi(read_file(status_file_).c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // The program's last bytes may still be on their way to the screen when it has ended.
    void wait_until_screen_settles() {
        std::vector<std::string> before = screen();
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::vector<std::string> now = screen();
            if (now == before) return;
            before = now;
        }
    }

private:
    std::vector<std::string> captured(const std::string& options) {
        std::vector<std::string> lines;
        std::string text = command("capture-pane -p " + options + "-S - -t run");
        size_t at = 0, end;
        while ((end = text.find('\n', at)) != std::string::npos) {
            lines.push_back(trimmed(text.substr(at, end - at)));
            at = end + 1;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    std::string command(const std::string& arguments) {
        std::string line = "tmux -S '" + socket_ + "' " + arguments + " 2>/dev/null";
        FILE* pipe = popen(line.c_str(), "r");
        std::string out;
        if (pipe == nullptr) return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
        pclose(pipe);
        return out;
    }
    std::string socket_;
    std::string status_file_;
    pid_t server_ = 0, pane_ = 0;
};

// Types the keys once the prompt is the last thing on the screen: the program must have shown
// it before it waits for the answer. False when it does not show up.
bool answer_when_shown(Terminal& terminal, const std::string& prompt, const std::string& keys) {
    if (!terminal.wait_for_last_line(trimmed(prompt))) return false;
    terminal.type(keys);
    return true;
}

// The lines the terminal shows for bytes of the program: split at CR LF, trailing blanks gone.
std::vector<std::string> shown_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0, end;
    while ((end = bytes.find("\r\n", at)) != std::string::npos) {
        lines.push_back(trimmed(bytes.substr(at, end - at)));
        at = end + 2;
    }
    if (at < bytes.size()) lines.push_back(trimmed(bytes.substr(at)));
    return lines;
}

const std::vector<std::string> banner_lines = shown_lines(banner);

TEST(Terminal, TypedSessionShowsEachPromptBeforeItWaitsAndTheEchoBelow) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    TempDir dir;
    Terminal terminal(dir);
    ASSERT_TRUE(answer_when_shown(terminal, mode_prompt, "1 Enter"));
    ASSERT_TRUE(answer_when_shown(terminal, dice_prompt, "1 Enter"));
    ASSERT_TRUE(answer_when_shown(terminal, faces_prompt, "2 Enter"));
    ASSERT_EQ(terminal.exit_status(), 0);

    std::vector<std::string> expected = banner_lines;
    for (const std::string& line : {mode_prompt + "1", dice_prompt + "1", faces_prompt + "2",
                                    std::string("   1"), std::string("   2")})
        expected.push_back(line);
    std::vector<std::string> lines = terminal.screen();
    ASSERT_GE(lines.size(), expected.size());
    lines.resize(expected.size());  // then tmux's own note that the pane has ended
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(read_file(dir.file("results.txt")), one_die_two_faces_at_least);
    EXPECT_EQ(read_file(dir.file("sum_results.txt")), one_die_two_faces_sums);
}

TEST(Terminal, InterruptKeyAtAPromptEndsWithTheReport) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    TempDir dir;
    Terminal terminal(dir);
    ASSERT_TRUE(answer_when_shown(terminal, mode_prompt, "1 Enter"));
    ASSERT_TRUE(answer_when_shown(terminal, dice_prompt, "C-c"));
    ASSERT_EQ(terminal.exit_status(), 130);  // the end by SIGINT

    std::vector<std::string> lines = terminal.screen();
    ASSERT_GE(lines.size(), 6u);  // the banner, two prompt lines and the traceback header
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{banner_lines[0], banner_lines[1], banner_lines[2],
                                        mode_prompt + "1"}));
    // The terminal shows the key as ^C. It sends the signal before it echoes the key, so the
    // echo may land before the report, inside it or after it: take it out, then compare.
    std::string rest;
    for (size_t i = 4; i < lines.size(); ++i) rest += lines[i] + "\n";
    size_t caret = rest.find("^C");
    ASSERT_NE(caret, std::string::npos) << rest;
    rest.erase(caret, 2);
    std::string expected_rest;
    for (const std::string& line : shown_lines(dice_prompt + interrupt_report("control-C")))
        expected_rest += line + "\n";
    EXPECT_EQ(rest.substr(0, expected_rest.size()), expected_rest);
    EXPECT_FALSE(file_exists(dir.file("results.txt")));
}

// A run of a given number of throws that lasts seconds on one processor, the line's second
// and some rewrites: 2^31 - 1 throws of two dice take about 2 s in a release build here, on
// the fastest lanes. An unoptimised build (the sanitizers') takes 2.4 s for 6 * 10^7, and the
// emulator longer for 2 * 10^7.
#ifdef __OPTIMIZE__
constexpr bool optimised_build = true;
#else
constexpr bool optimised_build = false;
#endif
const std::string long_run_throws = !optimised_build    ? "60000000"
                                    : under_emulation() ? "20000000"
                                                        : "2147483647";
const std::string long_run_input = "0\n5\n" + long_run_throws + "\n2\n6\n";
// One that lasts much longer, ended by the interrupt key: as many throws of ten dice.

// The processor the test's program runs on alone, as a launcher before its path.
std::string pinned() { return "taskset -c " + std::to_string(one_usable_processor()) + " "; }

// The share line as the terminal shows it: the percent done, then the time left.
bool is_share_line(const std::string& line) {
    static const std::regex form(
        " *[0-9]{1,3}% dei lanci(, [0-9]+ (s|min [0-9]{2} s|h [0-9]{2} min) alla fine)?");
    return std::regex_match(line, form);
}

bool holds_share_text(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.find("dei lanci") != std::string::npos) return true;
    return false;
}

// The answers of a statistical run typed as each prompt shows; the lines they leave.
bool type_statistical_run(Terminal& terminal, const std::string& throws, const std::string& dice,
                          std::vector<std::string>& lines) {
    lines = banner_lines;
    for (const auto& [prompt, answer] :
         {std::pair{mode_prompt, std::string("0")}, std::pair{random_prompt, std::string("5")},
          std::pair{throws_prompt, throws}, std::pair{dice_prompt, dice},
          std::pair{faces_prompt, std::string("6")}}) {
        if (!answer_when_shown(terminal, prompt, answer + " Enter")) return false;
        lines.push_back(prompt + answer);
    }
    return true;
}

// What the screen holds after the answers of a run that ended with no report: nothing.
void expect_nothing_below(std::vector<std::string> lines,
                          const std::vector<std::string>& dialogue) {
    EXPECT_FALSE(holds_share_text(lines)) << ::testing::PrintToString(lines);
    ASSERT_GE(lines.size(), dialogue.size());
    // Below the answers only blank rows, then tmux's own note that the pane has ended.
    for (size_t i = dialogue.size(); i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
    lines.resize(dialogue.size());
    EXPECT_EQ(lines, dialogue);
}

// What the screen holds after the answers of an interrupted run: the interrupt's report,
// right below them. The key's echo ^C lands on the share line and goes with it, or
// anywhere around the report (see above).
void expect_report_below(const std::vector<std::string>& lines,
                         const std::vector<std::string>& dialogue) {
    EXPECT_FALSE(holds_share_text(lines)) << ::testing::PrintToString(lines);
    ASSERT_GE(lines.size(), dialogue.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ssize(dialogue)),
              dialogue);
    std::string rest;
    for (size_t i = dialogue.size(); i < lines.size(); ++i) rest += lines[i] + "\n";
    if (const size_t caret = rest.find("^C"); caret != std::string::npos) rest.erase(caret, 2);
    std::string expected_rest;
    for (const std::string& line : shown_lines(interrupt_report("control-C")))
        expected_rest += line + "\n";
    EXPECT_EQ(rest.substr(0, expected_rest.size()), expected_rest);
}

struct ScreenCase {
    const char* name;
    int columns, rows;
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// The line on a screen of the width of a desktop's terminal, and on one where the whole text
// would wrap (a phone's, a split pane): there it is cut to fit, and still nothing is left. On
// a screen of one row the line is at its top left corner, where tmux takes a clear of the rest
// of the screen for a clear of all of it, moved into its scroll-back.
class ShareLineOnScreen : public testing::TestWithParam<ScreenCase> {};

// The line shows below the last answer once the run has lasted a second, on one row of the
// screen, and the run's end erases it: the terminal is left as it would be without it. Pinned
// to one processor, so the run lasts as long wherever the tests run.
TEST_P(ShareLineOnScreen, LongRunShowsItBelowTheAnswersAndErasesItAtTheEnd) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    const int columns = GetParam().columns;
    TempDir dir;
    Terminal terminal(dir, pinned(), columns, GetParam().rows);
    std::vector<std::string> dialogue;
    ASSERT_TRUE(type_statistical_run(terminal, long_run_throws, "2", dialogue));
    EXPECT_TRUE(terminal.wait_for_screen(
        [&](const std::vector<std::string>& lines) {
            return lines.size() == dialogue.size() + 1 && is_share_line(lines.back()) &&
                   std::ssize(lines.back()) < columns;
        },
        60));
    ASSERT_EQ(terminal.exit_status(180), 0);

    expect_nothing_below(terminal.screen(), dialogue);
    EXPECT_TRUE(file_exists(dir.file("results.txt")));
}

// The interrupt key in the middle of the line: it is erased before the report, which starts
// at the start of a line, right below the answers.
TEST_P(ShareLineOnScreen, InterruptKeyDuringItErasesItBeforeTheReport) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    const int columns = GetParam().columns;
    TempDir dir;
    Terminal terminal(dir, pinned(), columns, GetParam().rows);
    std::vector<std::string> dialogue;
    ASSERT_TRUE(type_statistical_run(terminal, "2147483647", "10", dialogue));
    ASSERT_TRUE(terminal.wait_for_screen(
        [&](const std::vector<std::string>& lines) {
            return !lines.empty() && is_share_line(lines.back()) &&
                   std::ssize(lines.back()) < columns;
        },
        60));
    terminal.type("C-c");
    ASSERT_EQ(terminal.exit_status(60), 130);  // the end by SIGINT
    expect_report_below(terminal.screen(), dialogue);
}

INSTANTIATE_TEST_SUITE_P(Widths, ShareLineOnScreen,
                         testing::Values(ScreenCase{"Wide", 200, 30}, ScreenCase{"Narrow", 24, 30},
                                         ScreenCase{"OneRow", 24, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

// Whether the program `pid` has recorded an interrupt: its interrupts' thread then waits for
// more with a timeout, where before it waited without one, and sends the main thread a signal
// of its own (which a queue of the user's signals that is full can drop).
bool interrupt_recorded(pid_t pid) {
    const std::string process = "/proc/" + std::to_string(pid) + "/task/";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(process, error)) {
        const std::string status = read_file(task.path().string() + "/status");
        if (task.path().filename() == std::to_string(pid)) {
            const size_t at = status.find("SigPnd:");
            if (at != std::string::npos &&
                status.find_first_not_of("0\t ", at + 7) < status.find('\n', at))
                return true;
            continue;
        }
        std::istringstream call(read_file(task.path().string() + "/syscall"));
        long number = -1;
        std::string set, info, timeout;
        if (call >> number >> set >> info >> timeout && number == SYS_rt_sigtimedwait &&
            timeout != "0x0")
            return true;
    }
    return false;
}

// The row of the screen that holds the line, and whether the row below it holds its rest.
bool line_on_two_rows(const std::vector<std::string>& rows) {
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].find("dei lanci") != std::string::npos)
            return rows[i + 1].find("fine") != std::string::npos;
    return false;
}

bool line_on_one_row_within(const std::vector<std::string>& rows, int columns) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (is_share_line(rows[i]))
            return std::ssize(rows[i]) < columns && (i + 1 == rows.size() || rows[i + 1].empty());
    return false;
}

struct NarrowingCase {
    const char* name;
    bool erase_first;  // the erase comes before any write at the new width
};

void PrintTo(const NarrowingCase& c, std::ostream* os) { *os << c.name; }

// A screen narrowed under the whole line (60 columns to 20) reflows it onto two rows. Then
// either the next write comes first, cut to the new width (and the interrupt key ends the
// run), or the erase does, the line still on two rows; the screen is left as it would be
// without the line either way. The second order is made on purpose: the program is held at the
// return of a write of the line, which tmux has taken before it takes the resize asked for
// after it, until a SIGTERM has been recorded, so that the next thing it writes is the erase;
// the end by SIGTERM has no report, which would write over what the erase left.
class ShareLineNarrowed : public testing::TestWithParam<NarrowingCase> {};

TEST_P(ShareLineNarrowed, LeavesNothingOnTheScreen) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    if (GetParam().erase_first && under_emulation())
        GTEST_SKIP() << "the system calls traced would be the emulator's";
    TempDir dir;
    Terminal terminal(dir, pinned(), 60);
    std::vector<std::string> dialogue;
    ASSERT_TRUE(type_statistical_run(terminal, "2147483647", "10", dialogue));
    ASSERT_TRUE(terminal.wait_for_screen(
        [&](const std::vector<std::string>& lines) {
            return !lines.empty() && is_share_line(lines.back()) &&
                   lines.back().find("alla fine") != std::string::npos;
        },
        60));
    if (GetParam().erase_first) {
        const pid_t pid = terminal.program_pid();
        ASSERT_GT(pid, 0);
        bool reflowed = false, recorded = false;
        const bool held = call_at_syscall_return(pid, SYS_write, 2, [&] {
            terminal.wait_until_screen_settles();
            terminal.resize(20);
            reflowed = terminal.wait_for_screen(line_on_two_rows, 5, true);
            EXPECT_FALSE(interrupt_recorded(pid)) << "before the signal";
            kill(pid, SIGTERM);
            for (int i = 0; i < 500 && !recorded; ++i) {
                recorded = interrupt_recorded(pid);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        if (!held) {
            ASSERT_FALSE(process_gone(pid)) << "the program ended before its next write";
            terminal.type("C-c");
            GTEST_SKIP() << "this process may not trace the program here";
        }
        EXPECT_TRUE(reflowed) << ::testing::PrintToString(terminal.rows());
        EXPECT_TRUE(recorded) << "the signal was not recorded";
        ASSERT_EQ(terminal.exit_status(60), 128 + SIGTERM);
        // The shell's own note of the end, from where the line started, one row.
        std::vector<std::string> lines = terminal.screen();
        if (lines.size() > dialogue.size() && lines[dialogue.size()] == "Terminated")
            lines.erase(lines.begin() + std::ssize(dialogue));
        expect_nothing_below(lines, dialogue);
    } else {
        terminal.resize(20);
        EXPECT_TRUE(terminal.wait_for_screen(
            [](const std::vector<std::string>& rows) { return line_on_one_row_within(rows, 20); },
            5, true))
            << ::testing::PrintToString(terminal.rows());
        terminal.type("C-c");
        ASSERT_EQ(terminal.exit_status(60), 130);  // the end by SIGINT
        expect_report_below(terminal.screen(), dialogue);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, ShareLineNarrowed,
                         testing::Values(NarrowingCase{"NextWriteFirst", false},
                                         NarrowingCase{"EraseFirst", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Standard error a pipe: the same long run writes not a byte there, nor any more on standard
// output than the dialogue.
TEST(Terminal, LongPipedRunWritesNoShareLine) {
    TempDir dir;
    RunOptions options;
    options.one_processor = true;
    options.timeout_ms = 180000;
    ProgramRun run = run_with_input(dir.path, long_run_input, options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, statistical_dialogue);
}

// ---- The share line's bytes, read raw from a terminal of the program's own ----------

// The whole percent a share line starts with.
int percent_of(const std::string& text) { return std::atoi(text.c_str()); }

// The terminal's bytes without the share line's writes and erasures.
std::string without_share_writes(const std::string& terminal) {
    static const std::string end = "\x1b[J\r";
    std::string rest;
    size_t at = 0;
    for (size_t cr; (cr = terminal.find('\r', at)) != std::string::npos;) {
        const size_t text_end = terminal.find(end, cr);
        const size_t line_end = terminal.find_first_of("\r\n", cr + 1);
        if (text_end == std::string::npos ||
            (line_end != std::string::npos && line_end < text_end)) {
            rest += terminal.substr(at, cr + 1 - at);
            at = cr + 1;
            continue;
        }
        rest += terminal.substr(at, cr - at);
        at = text_end + end.size();
    }
    return rest + terminal.substr(at);
}

struct StreamsCase {
    const char* name;
    bool output_on_terminal, errors_on_terminal;
    unsigned short columns;  // the terminal's width, 0 untold
    bool shows;              // whether the line is to show
    bool whole_text;         // and whether with the time left, or the share alone
};

void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

class ShareLineAtTerminal : public testing::TestWithParam<StreamsCase> {};

// The line is standard error's: it shows when that is a terminal, standard output a pipe or not
// (`tumbrilcoxast < answers | tee log`), and never when only standard output is one. When it
// shows, it first shows a second into the run, then at most four times a second, its share
// never going down, and the run's end erases it. The bounds hold for any speed of the machine:
// the program's clock starts after the child does, and it writes nothing after its end. Each
// write fits the terminal's width short of its last column: at 80 columns the whole text, at
// 20 the share alone; a terminal that does not tell its width gets the whole text.
TEST_P(ShareLineAtTerminal, ShowsAfterASecondFourTimesASecondAtMostRisingAndIsErased) {
    const StreamsCase& c = GetParam();
    TempDir dir;
    TerminalRunOptions options;
    options.directory = dir.path;
    options.input = long_run_input;
    options.output_on_terminal = c.output_on_terminal;
    options.errors_on_terminal = c.errors_on_terminal;
    options.columns = c.columns;
    options.timeout_ms = 180000;
    const TerminalRun run = run_at_terminal(options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.cut_off);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(c.output_on_terminal ? without_share_writes(run.terminal) : run.out,
              statistical_dialogue);
    if (!c.errors_on_terminal) {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(file_exists(dir.file("results.txt")));

    const std::vector<std::string> writes = share_writes(run.terminal);
    if (!c.shows) {
        EXPECT_TRUE(writes.empty()) << ::testing::PrintToString(writes);
        EXPECT_EQ(run.terminal.find("dei lanci"), std::string::npos);
        return;
    }
    ASSERT_FALSE(writes.empty()) << "a run of " << run.ms_to_exit << " ms showed no line";
    EXPECT_GE(run.ms_to_first_share_line, 1000.0);
    EXPECT_LE(static_cast<double>(writes.size()), (run.ms_to_exit - 1000.0) / 250.0 + 1.0)
        << writes.size() << " lines in a run of " << run.ms_to_exit << " ms";
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_TRUE(is_share_line(writes[i])) << writes[i];
        if (c.columns != 0) {
            EXPECT_LT(writes[i].size(), c.columns) << writes[i];
        }
        EXPECT_EQ(writes[i].find("alla fine") != std::string::npos, c.whole_text) << writes[i];
        if (i > 0) {
            EXPECT_GE(percent_of(writes[i]), percent_of(writes[i - 1])) << i;
        }
    }
    ASSERT_GE(run.terminal.size(), share_erase.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - share_erase.size()), share_erase)
        << "erased at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ShareLineAtTerminal,
    testing::Values(StreamsCase{"BothAtTheTerminal", true, true, 80, true, true},
                    StreamsCase{"OutputPipedOnANarrowTerminal", false, true, 20, true, false},
                    StreamsCase{"ErrorsPiped", true, false, 80, false, false},
                    StreamsCase{"BothAtATerminalOfNoWidth", true, true, 0, true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// A terminal narrowed under the line to where not even the percent fits: the next write is
// the erase, and nothing more of the line is written, not even at the end. The run lasts a
// second or more after that next write: the erase comes long before the end.
TEST(ShareLineAtTerminal, NarrowedToNothingErasesTheLineAndWritesNoMore) {
    TempDir dir;
    TerminalRunOptions options;
    options.directory = dir.path;
    options.input = long_run_input;
    options.columns = 80;
    options.columns_after_first_line = 5;
    options.timeout_ms = 180000;
    const TerminalRun run = run_at_terminal(options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.cut_off);
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_EQ(without_share_writes(run.terminal), statistical_dialogue);
    const size_t erase = run.terminal.find(share_erase);
    ASSERT_NE(erase, std::string::npos) << "never erased";
    const std::string before = run.terminal.substr(0, erase);
    EXPECT_FALSE(share_writes(before).empty());
    EXPECT_EQ(run.terminal.substr(erase), share_erase) << "written after the erase";
    EXPECT_LT(run.ms_to_first_erase, run.ms_to_exit - 250.0) << "erased only at the end";
}

// Automatic mode has its own lines for its batches: a run of seconds at a terminal writes no
// share line among them. 4000 dice of 20 faces settle after over a second here on one
// processor in a release build; the slower builds take fewer dice.
TEST(ShareLineAtTerminal, AutomaticModeShowsNone) {
    const std::string dice = !optimised_build ? "100" : under_emulation() ? "1000" : "4000";
    TempDir dir;
    TerminalRunOptions options;
    options.directory = dir.path;
    options.input = "0\n5\n0\n" + dice + "\n20\n";
    options.timeout_ms = 180000;
    const TerminalRun run = run_at_terminal(options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.cut_off);
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_GT(run.ms_to_exit, 1000.0) << "too short a run to show a line";
    EXPECT_EQ(run.terminal.find("dei lanci"), std::string::npos);
    EXPECT_EQ(run.terminal.find("\x1b["), std::string::npos);
    EXPECT_NE(run.terminal.find(progress_start), std::string::npos) << "automatic mode's lines";
}

}  // namespace
