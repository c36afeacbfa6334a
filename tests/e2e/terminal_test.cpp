// A session in a real terminal (tmux): the answers are typed, the screen is read back. Pins
// what a pipe cannot show: that each prompt is on the screen before the program waits for the
// answer, that the typed answers and the echo lines sit where they belong, that the interrupt
// key at a prompt ends the program with its report, and that a long run shows its progress
// line and erases it again, at its end or before the report; and that a pipe gets no byte of
// that line. Below, the progress line's own bytes, read raw from a pseudo-terminal of the
// program's own: when it first shows, how often it is rewritten, its share, which stream
// decides, and that automatic mode shows none.
#include "program_run.h"
#include "program_texts.h"
#include "pseudo_terminal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <sstream>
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

// One tmux server of our own, gone with the object and leaving nothing behind: its socket is
// in the test's own fresh folder (never in tmux's shared one), so that tests running side by
// side never share a server, and goes with the folder.
class Terminal {
public:
    // `launcher` comes before the program's path in the command.
    explicit Terminal(const TempDir& dir, const std::string& launcher = "")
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
        command("-f '" + dir.file("tmux.conf") + "' new-session -d -s run -x 200 -y 30 \"sh '" +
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
    // The screen with the lines scrolled off it, one string per line, trailing blanks trimmed.
    std::vector<std::string> screen() {
        std::vector<std::string> lines;
        std::string text = command("capture-pane -p -S - -t run");
        size_t at = 0, end;
        while ((end = text.find('\n', at)) != std::string::npos) {
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
    // Waits until the screen's lines pass `test`; false after `seconds`.
    bool wait_for_screen(const std::function<bool(const std::vector<std::string>&)>& test,
                         int seconds = 5) {
        for (int i = 0; i < 100 * seconds; ++i) {
            if (test(screen())) return true;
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

private:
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

std::string trimmed(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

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
// One that lasts much longer, ended by the interrupt key: as many throws of ten dice.

// The progress line as the terminal shows it: the percent done, then the time left.
bool is_progress_line(const std::string& line) {
    static const std::regex form(
        " *[0-9]{1,3}% dei lanci(, [0-9]+ (s|min [0-9]{2} s|h [0-9]{2} min) alla fine)?");
    return std::regex_match(line, form);
}

bool holds_progress_text(const std::vector<std::string>& lines) {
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

// The line appears below the last answer once the run has lasted a second, and the run's end
// erases it: the terminal is left as it would be without it. Pinned to one processor, so the
// run lasts as long wherever the tests run.
TEST(Terminal, LongRunShowsItsProgressLineBelowTheAnswersAndErasesItAtTheEnd) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    TempDir dir;
    Terminal terminal(dir, "taskset -c " + std::to_string(one_usable_processor()) + " ");
    std::vector<std::string> dialogue;
    ASSERT_TRUE(type_statistical_run(terminal, long_run_throws, "2", dialogue));
    EXPECT_TRUE(terminal.wait_for_screen(
        [&](const std::vector<std::string>& lines) {
            return lines.size() == dialogue.size() + 1 && is_progress_line(lines.back());
        },
        60));
    ASSERT_EQ(terminal.exit_status(180), 0);

    std::vector<std::string> lines = terminal.screen();
    EXPECT_FALSE(holds_progress_text(lines)) << ::testing::PrintToString(lines);
    ASSERT_GE(lines.size(), dialogue.size());
    // Below the answers only blank rows, then tmux's own note that the pane has ended.
    for (size_t i = dialogue.size(); i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
    lines.resize(dialogue.size());
    EXPECT_EQ(lines, dialogue);
    EXPECT_TRUE(file_exists(dir.file("results.txt")));
}

// The interrupt key in the middle of the line: it is erased before the report, which starts
// at the start of a line, right below the answers.
TEST(Terminal, InterruptKeyDuringTheProgressLineErasesItBeforeTheReport) {
    ASSERT_TRUE(Terminal::available()) << "tmux is not installed (make test installs it)";
    TempDir dir;
    Terminal terminal(dir, "taskset -c " + std::to_string(one_usable_processor()) + " ");
    std::vector<std::string> dialogue;
    ASSERT_TRUE(type_statistical_run(terminal, "2147483647", "10", dialogue));
    ASSERT_TRUE(terminal.wait_for_screen(
        [&](const std::vector<std::string>& lines) {
            return !lines.empty() && is_progress_line(lines.back());
        },
        60));
    terminal.type("C-c");
    ASSERT_EQ(terminal.exit_status(60), 130);  // the end by SIGINT

    std::vector<std::string> lines = terminal.screen();
    EXPECT_FALSE(holds_progress_text(lines));
    ASSERT_GE(lines.size(), dialogue.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ssize(dialogue)),
              dialogue);
    // The key's echo ^C lands on the progress line and goes with it, or anywhere around the
    // report (see above).
    std::string rest;
    for (size_t i = dialogue.size(); i < lines.size(); ++i) rest += lines[i] + "\n";
    if (const size_t caret = rest.find("^C"); caret != std::string::npos) rest.erase(caret, 2);
    std::string expected_rest;
    for (const std::string& line : shown_lines(interrupt_report("control-C")))
        expected_rest += line + "\n";
    EXPECT_EQ(rest.substr(0, expected_rest.size()), expected_rest);
}

// Standard error a pipe: the same long run writes not a byte there, nor any more on standard
// output than the dialogue.
TEST(Terminal, LongPipedRunWritesNoProgressLine) {
    TempDir dir;
    RunOptions options;
    options.one_processor = true;
    options.timeout_ms = 180000;
    ProgramRun run = run_with_input(dir.path, "0\n5\n" + long_run_throws + "\n2\n6\n", options);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, statistical_dialogue);
}

// ---- The progress line's bytes, read raw from a terminal of the program's own ----------

// A run of some seconds on one processor: 2^31 - 1 throws of six dice take 3.6 s in a release
// build here on the fastest lanes, about twice that on AVX2; fewer in the slower builds.
const std::string timed_run_throws = !optimised_build    ? "25000000"
                                     : under_emulation() ? "7000000"
                                                         : "2147483647";
const std::string timed_run_input = "0\n5\n" + timed_run_throws + "\n6\n6\n";

// The whole percent a progress line starts with.
int percent_of(const std::string& text) { return std::atoi(text.c_str()); }

// The terminal's bytes without the progress line's writes and erasures.
std::string without_progress_writes(const std::string& terminal) {
    std::string rest;
    size_t at = 0;
    for (size_t cr; (cr = terminal.find('\r', at)) != std::string::npos;) {
        const size_t erase = terminal.find("\x1b[K", cr);
        const size_t line_end = terminal.find('\n', cr);
        if (erase == std::string::npos || (line_end != std::string::npos && line_end < erase)) {
            rest += terminal.substr(at, cr + 1 - at);
            at = cr + 1;
            continue;
        }
        rest += terminal.substr(at, cr - at);
        at = erase + 3;
    }
    return rest + terminal.substr(at);
}

struct StreamsCase {
    const char* name;
    bool output_on_terminal, errors_on_terminal;
    bool shows;  // whether the line is to show
};

void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

class ProgressLineAtTerminal : public testing::TestWithParam<StreamsCase> {};

// The line is standard error's: it shows when that is a terminal, standard output a pipe or not
// (`tumbrilcoxast < answers | tee log`), and never when only standard output is one. When it
// shows, it first shows a second into the run, then at most four times a second, its share
// never going down, and the run's end erases it. The bounds hold for any speed of the machine:
// the program's clock starts after the child does, and it writes nothing after its end.
TEST_P(ProgressLineAtTerminal, ShowsAfterASecondFourTimesASecondAtMostRisingAndIsErased) {
    const StreamsCase& c = GetParam();
    TempDir dir;
    TerminalRunOptions options;
    options.directory = dir.path;
    options.input = timed_run_input;
    options.output_on_terminal = c.output_on_terminal;
    options.errors_on_terminal = c.errors_on_terminal;
    options.timeout_ms = 180000;
    const TerminalRun run = run_at_terminal(options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_FALSE(run.cut_off);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(c.output_on_terminal ? without_progress_writes(run.terminal) : run.out,
              statistical_dialogue);
    if (!c.errors_on_terminal) {
        EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(file_exists(dir.file("results.txt")));

    const std::vector<std::string> writes = progress_writes(run.terminal);
    if (!c.shows) {
        EXPECT_TRUE(writes.empty()) << ::testing::PrintToString(writes);
        EXPECT_EQ(run.terminal.find("dei lanci"), std::string::npos);
        return;
    }
    ASSERT_FALSE(writes.empty()) << "a run of " << run.ms_to_exit << " ms showed no line";
    EXPECT_GE(run.ms_to_first_progress, 1000.0);
    EXPECT_LE(static_cast<double>(writes.size()), (run.ms_to_exit - 1000.0) / 250.0 + 1.0)
        << writes.size() << " lines in a run of " << run.ms_to_exit << " ms";
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_TRUE(is_progress_line(writes[i])) << writes[i];
        if (i > 0) {
            EXPECT_GE(percent_of(writes[i]), percent_of(writes[i - 1])) << i;
        }
    }
    const std::string erase = "\r\x1b[K";
    ASSERT_GE(run.terminal.size(), erase.size());
    EXPECT_EQ(run.terminal.substr(run.terminal.size() - erase.size()), erase)
        << "erased at the end";
}

INSTANTIATE_TEST_SUITE_P(Streams, ProgressLineAtTerminal,
                         testing::Values(StreamsCase{"BothAtTheTerminal", true, true, true},
                                         StreamsCase{"OutputPiped", false, true, true},
                                         StreamsCase{"ErrorsPiped", true, false, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Automatic mode has its own lines for its batches: a run of seconds at a terminal writes no
// progress line among them. 10000 dice of 20 faces settle after 2.3 s here on one processor in
// a release build; the slower builds take fewer dice.
TEST(ProgressLineAtTerminal, AutomaticModeShowsNone) {
    const std::string dice = !optimised_build ? "100" : under_emulation() ? "1000" : "10000";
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
    EXPECT_EQ(run.terminal.find("\x1b[K"), std::string::npos);
    EXPECT_NE(run.terminal.find(progress_start), std::string::npos) << "automatic mode's lines";
}

}  // namespace
