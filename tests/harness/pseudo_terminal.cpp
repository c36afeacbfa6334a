#include "pseudo_terminal.h"

#include "program_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// More than any run here writes: a child that writes on is killed.
constexpr size_t stream_limit = size_t{64} << 20;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// In the child: a new session, the terminal its controlling one (so the session, the child's
// own process group, is the terminal's foreground), with its output passed on untouched.
[[noreturn]] void exec_at_terminal(const TerminalRunOptions& o, pid_t harness,
                                   const char* terminal_path, int in_read, int out_write,
                                   int err_write) {
    // A test that is itself killed (by ctest's timeout) takes the program with it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != harness) _exit(125);
    if (setsid() < 0) _exit(125);
    const int terminal = open(terminal_path, O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(125);
    termios modes{};
    if (tcgetattr(terminal, &modes) != 0) _exit(125);
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(terminal, TCSANOW, &modes) != 0) _exit(125);
    if (!o.directory.empty() && chdir(o.directory.c_str()) != 0) _exit(127);
    dup2(in_read, 0);
    dup2(o.output_on_terminal ? terminal : out_write, 1);
    dup2(o.errors_on_terminal ? terminal : err_write, 2);
    close(terminal);
    for (const std::string& entry : o.environment) putenv(const_cast<char*>(entry.c_str()));
    if (o.one_processor && !pin_to_one_usable_processor()) _exit(125);
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTTOU, SIGTTIN}) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* argv[] = {const_cast<char*>(program_path()), nullptr};
    execv(argv[0], argv);
    _exit(127);
}

// Reads what is there; false once the descriptor has reached its end (or, for the master,
// the terminal has no more writers: EIO).
bool read_into(int fd, std::string& sink) {
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            sink.append(buf, static_cast<size_t>(n));
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

}  // namespace

TerminalRun run_at_terminal(const TerminalRunOptions& o) {
    TerminalRun run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    const std::string terminal_path = ptsname(master);
    const auto set_columns = [master](unsigned short columns) {
        const winsize size = {24, columns, 0, 0};
        if (ioctl(master, TIOCSWINSZ, &size) != 0) std::abort();
    };
    if (o.columns != 0) set_columns(o.columns);
    // Held open until the child has ended, so that the master side never reads as hung up
    // before the child opens the terminal or after it closes it.
    const int held = open(terminal_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (held < 0) std::abort();
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();
    signal(SIGPIPE, SIG_IGN);
    const Clock::time_point start = Clock::now();
    const pid_t harness = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        exec_at_terminal(o, harness, terminal_path.c_str(), in_pipe[0], out_pipe[1], err_pipe[1]);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int fds[] = {master, out_pipe[0], err_pipe[0]};
    std::string* sinks[] = {&run.terminal, &run.out, &run.err};
    for (int fd : fds) set_nonblocking(fd);
    int in_fd = in_pipe[1];
    set_nonblocking(in_fd);
    size_t written = 0;
    int status = 0;
    for (bool exited = false; !exited;) {
        if (in_fd >= 0) {
            const ssize_t n = write(in_fd, o.input.data() + written, o.input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN) || written == o.input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
        pollfd polled[3];
        nfds_t count = 0;
        for (int fd : fds)
            if (fd >= 0) polled[count++] = {fd, POLLIN, 0};
        poll(polled, count, 5);
        for (size_t i = 0; i < 3; ++i)
            if (fds[i] >= 0 && !read_into(fds[i], *sinks[i])) {
                close(fds[i]);
                fds[i] = -1;
            }
        if (run.ms_to_first_share_line < 0 && run.terminal.find("dei lanci") != std::string::npos) {
            run.ms_to_first_share_line = ms_since(start);
            if (o.columns_after_first_line != 0) set_columns(o.columns_after_first_line);
        }
        if (run.ms_to_first_erase < 0 && run.terminal.find(share_erase) != std::string::npos)
            run.ms_to_first_erase = ms_since(start);
        const bool too_much = run.terminal.size() + run.out.size() + run.err.size() > stream_limit;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            run.ms_to_exit = ms_since(start);
        } else if (too_much || ms_since(start) > o.timeout_ms) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timed_out = !too_much;
            run.cut_off = too_much;
            exited = true;
        }
    }
    // What the child left in the terminal and the pipes; nothing more can come.
    for (size_t i = 0; i < 3; ++i)
        if (fds[i] >= 0) {
            read_into(fds[i], *sinks[i]);
            close(fds[i]);
        }
    if (in_fd >= 0) close(in_fd);
    close(held);
    if (run.ms_to_first_share_line < 0 && run.terminal.find("dei lanci") != std::string::npos)
        run.ms_to_first_share_line = run.ms_to_exit;
    if (run.ms_to_first_erase < 0 && run.terminal.find(share_erase) != std::string::npos)
        run.ms_to_first_erase = run.ms_to_exit;
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.term_signal = WTERMSIG(status);
    return run;
}

std::vector<std::string> share_writes(const std::string& terminal) {
    static const std::string end = "\x1b[J\r";
    std::vector<std::string> texts;
    for (size_t at = 0; (at = terminal.find('\r', at)) != std::string::npos;) {
        const size_t text_end = terminal.find(end, at);
        if (text_end == std::string::npos) break;
        const std::string text = terminal.substr(at + 1, text_end - at - 1);
        if (text.find_first_of("\r\n") != std::string::npos) {
            ++at;  // a line end of the dialogue, not a write of the line
            continue;
        }
        if (terminal.compare(at, share_erase.size(), share_erase) != 0) texts.push_back(text);
        at = text_end + end.size();
    }
    return texts;
}
