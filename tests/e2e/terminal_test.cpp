// A session in a real terminal (tmux): the answers are typed, the screen is read back. Pins
// what a pipe cannot show: that each prompt is on the screen before the program waits for the
// answer, that the typed answers and the echo lines sit where they belong, and that the
// interrupt key at a prompt ends the program with its report.
#include "program_run.h"
#include "program_texts.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One tmux server of our own, on a socket of its own, gone with the object.
class Terminal {
public:
    // The socket is named after the test's own fresh folder, so that tests running side by
    // side never share a server.
    explicit Terminal(const TempDir& dir)
        : socket_("tumbril-" + dir.path.substr(dir.path.rfind('/') + 1)),
          status_file_(dir.file("exit_status")) {
        write_file(dir.file("tmux.conf"), "set -g remain-on-exit on\n");
        // tmux does not always collect the status of a pane that ends while other servers
        // run, so a shell keeps it; it ignores the interrupt keys, which the program catches.
        write_file(dir.file("run.sh"), "trap '' INT QUIT\ncd '" + dir.path + "' && '" +
                                           program_path() + "'\necho $? > '" + status_file_ +
                                           ".part' && mv '" + status_file_ + ".part' '" +
                                           status_file_ + "'\n");
        command("-f '" + dir.file("tmux.conf") + "' new-session -d -s run -x 200 -y 30 \"sh '" +
                dir.file("run.sh") + "'\"");
    }
    ~Terminal() { command("kill-server"); }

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
    // Waits until the last line of the screen holding something is `line`; false after 5 s.
    bool wait_for_last_line(const std::string& line) {
        for (int i = 0; i < 500; ++i) {
            std::vector<std::string> lines = screen();
            if (!lines.empty() && lines.back() == line) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The program's exit status once it has ended, or -1 after 5 s.
    int exit_status() {
        for (int i = 0; i < 500; ++i) {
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
        std::string line = "tmux -L " + socket_ + " " + arguments + " 2>/dev/null";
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
    if (!Terminal::available()) GTEST_SKIP() << "tmux is not installed";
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
    if (!Terminal::available()) GTEST_SKIP() << "tmux is not installed";
    TempDir dir;
    Terminal terminal(dir);
    ASSERT_TRUE(answer_when_shown(terminal, mode_prompt, "1 Enter"));
    ASSERT_TRUE(answer_when_shown(terminal, dice_prompt, "C-c"));
    ASSERT_EQ(terminal.exit_status(), 130);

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

}  // namespace
