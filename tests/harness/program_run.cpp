/*
 * Runs a program as a child process, feeds its standard input, collects its output streams and
 * reports how it ended. run_program_binary makes the pipes and forks; exec_child then applies the
 * options in the child and replaces it with the program, while the parent polls in one loop that
 * writes, inspects, signals, reads and enforces the limits. The order of the child's steps
 * matters, since some take away what others need. A checked step that fails ends the child with
 * 125, 126 or 127, which the caller sees as an ordinary exit status. The other functions choose a
 * processor or handle temporary folders and files.
 */
#include "program_run.h"

#include "private_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <stddef.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Appends what fits below `limit`; false when `bytes` did not all fit.
bool keep(std::string& sink, const char* bytes, size_t count, size_t limit) {
    // Comparing first keeps the unsigned subtraction from wrapping. With a limit of 10 and 8 bytes
    // held, 2 more fit and return true; 5 more append 2 and return false.
    const size_t room = limit > sink.size() ? limit - sink.size() : 0;
    sink.append(bytes, std::min(count, room));
    return count <= room;
}

// F_SETFL replaces the status flags, so the present ones are read first and kept.
void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Root passes every permission check through these capabilities; a process that drops them
// from its bounding set keeps them off after exec.
bool drop_permission_override() {
    if (geteuid() != 0) return true;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
    return true;
}

// A filter that fails every system call that would start a thread: clone3 as unknown, so that
// the C library falls back on clone, and clone with CLONE_THREAD as out of resources, what the
// process limit gives. A process that is not root is held to that limit alone; root is not.
bool refuse_threads() {
#if defined(__x86_64__)
    // The last two numbers of a jump are the instructions to skip when it holds and when it does
    // not. A clone without CLONE_THREAD, as a fork makes, passes the clone3 test, loads its flags
    // and skips the EAGAIN line to the final allow; an unrelated call skips 3 from the clone test
    // to the same allow.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // flags, low half
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // The order matters: without the privilege to install filters, a process may do so only once
    // no_new_privs is set. Both last through exec.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    return false;
#endif
}

// Runs between fork and exec and never returns. The pipes are close-on-exec but their dup2 copies
// are not, so the program gets descriptors 0 to 2 without holding the pipes' other ends.
[[noreturn]] void exec_child(const RunOptions& o, pid_t harness, int in_read, int out_write,
                             int err_write) {
    // A test that is itself killed (by ctest's timeout) takes the program with it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != harness) _exit(127);
    // Comes before the views and the exec: the copy of meminfo is made in this directory, and a
    // relative program path is looked up from it.
    if (!o.directory.empty() && chdir(o.directory.c_str()) != 0) _exit(127);
    dup2(o.stdin_fd >= 0 ? o.stdin_fd : in_read, 0);
    dup2(o.stdout_fd >= 0 ? o.stdout_fd : out_write, 1);
    // Must follow the line for descriptor 1, which it may copy.
    dup2(o.stderr_to_stdout ? 1 : err_write, 2);
    for (const auto& [resource, bytes] :
         {std::pair{RLIMIT_AS, o.address_space_limit}, std::pair{RLIMIT_STACK, o.stack_limit},
          std::pair{RLIMIT_NPROC, o.process_limit}}) {
        if (bytes <= 0) continue;
        // Soft and hard limit are equal, so a program without privileges cannot raise its own
        // again.
        rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(resource, &limit);
    }
    if (o.memory_group_limit > 0 && !enter_limited_memory_group(o.memory_group_limit)) _exit(125);
    if (o.system_memory_available > 0 && !enter_limited_system_memory(o.system_memory_available))
        _exit(125);
    // Last of the views, because the one before it creates a file in the working directory, which
    // may lie on the root made read-only here.
    if (o.root_read_only && !enter_read_only_root()) _exit(125);
    // Set after the views, which write files themselves and would be held to a small limit.
    if (o.file_size_limit > 0) {
        rlimit limit{static_cast<rlim_t>(o.file_size_limit),
                     static_cast<rlim_t>(o.file_size_limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (o.without_permission_override && !drop_permission_override()) _exit(126);
    // putenv keeps the pointer, not a copy; the strings belong to the options, which live until
    // the exec. The pinning below reads CTEST_RESOURCE_GROUP variables, so entries given here can
    // change its choice.
    for (const std::string& entry : o.environment) putenv(const_cast<char*>(entry.c_str()));
    if (o.one_processor && !pin_to_one_usable_processor()) _exit(125);
    if (o.signal_process_group) setpgid(0, 0);
    // Closed after the steps that open files, since an open takes the lowest free number.
    // Descriptor 2 is its own copy, so closing 1 leaves it working.
    if (o.close_standard_input) close(0);
    if (o.close_standard_output) close(1);
    if (o.close_standard_error) close(2);
    // Default dispositions, whatever the test runner had.
    for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) signal(s, SIG_DFL);
    // Follows the loop of defaults so that a signal in both lists ends up ignored, which exec
    // preserves.
    for (int s : o.ignored_at_start) signal(s, SIG_IGN);
    // The signal mask also passes through exec: a signal blocked in the test runner would
    // otherwise stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (o.threads_refused && !refuse_threads()) _exit(125);
    const char* path = o.program.empty() ? program_path() : o.program.c_str();
    std::vector<char*> argv{const_cast<char*>(path)};
    for (const std::string& argument : o.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(path, argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output copied
    // from the harness.
    _exit(127);
}

}  // namespace

const char* program_path() { return TUMBRILCOXAST_BINARY; }

namespace {

// The processor ctest allotted the test from the resource spec file, as it tells it: a group of
// "processors" whose allotment reads "id:<n>,slots:1"; -1 when it allotted none.
int allotted_processor() {
    const char* groups = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* name = std::getenv("CTEST_RESOURCE_GROUP_0");
    const char* allotment = std::getenv("CTEST_RESOURCE_GROUP_0_PROCESSORS");
    if (groups == nullptr || std::atoi(groups) < 1 || name == nullptr ||
        std::string_view(name) != "processors" || allotment == nullptr ||
        std::string_view(allotment).rfind("id:", 0) != 0)
        return -1;
    const std::string_view id = std::string_view(allotment).substr(3);
    int processor = -1;
    // For "id:3,slots:1" the number is 3 and parsing stops at the comma. "id:3x" stops at another
    // character and gives -1, as does an id without digits.
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), processor);
    return error == std::errc{} && (end == id.data() + id.size() || *end == ',') ? processor : -1;
}

}  // namespace

// With processors 2 and 3 usable, an allotment of 3 gives 3, while 5 or none gives 2. If the set
// cannot be read the answer is 0.
int one_usable_processor() {
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
    const int allotted = allotted_processor();
    if (allotted >= 0 && allotted < CPU_SETSIZE &&
        CPU_ISSET(static_cast<size_t>(allotted), &usable))
        return allotted;
    int first = 0;
    while (first < CPU_SETSIZE - 1 && !CPU_ISSET(static_cast<size_t>(first), &usable)) ++first;
    return first;
}

// The binding is inherited through exec and by threads started later, so it is made in the child
// before the program runs.
bool pin_to_one_usable_processor() {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(static_cast<size_t>(one_usable_processor()), &one);
    return sched_setaffinity(0, sizeof one, &one) == 0;
}

bool under_emulation() {
    const char* value = std::getenv("TUMBRIL_EMULATED");
    // Empty and "0" both mean no; another value, even "no", means yes.
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

bool permissions_can_be_enforced() {
    if (geteuid() != 0) return true;
    // Tried in a throwaway child, because a capability dropped from the bounding set cannot be put
    // back and the harness must keep its own.
    pid_t pid = fork();
    if (pid == 0) _exit(drop_permission_override() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramRun run_program_binary(const RunOptions& o) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0)
        std::abort();
    // Writing to a program that has closed its input then fails with EPIPE instead of killing the
    // harness. The setting stays in force after the run.
    signal(SIGPIPE, SIG_IGN);
    // Taken before the fork: the child compares it with getppid to notice a harness that died
    // before the death signal was arranged.
    const pid_t harness = getpid();
    pid_t pid = fork();
    if (pid == 0) exec_child(o, harness, in_pipe[0], out_pipe[1], err_pipe[1]);
    if (o.signal_process_group) setpgid(pid, pid);  // before any signal, whoever runs first
    // A negative id makes kill address the whole group, for the requested signal and for the
    // SIGKILLs below.
    const pid_t signalled = o.signal_process_group ? -pid : pid;
    // While the parent held the writing ends, its reads could not reach end of file.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int in_fd = in_pipe[1], out_fd = out_pipe[0], err_fd = err_pipe[0];
    // With nothing to send, closing at once gives the program end of file.
    if (o.stdin_fd >= 0 || (o.input.empty() && !o.keep_input_open)) {
        close(in_fd);
        in_fd = -1;
    }
    if (o.stdout_fd >= 0 || o.close_stdout_reader) {
        close(out_fd);
        out_fd = -1;
    }
    // A blocking write of input larger than the pipe could wait for a program that is itself
    // waiting for its output to be read.
    if (in_fd >= 0) set_nonblocking(in_fd);

    ProgramRun run;
    size_t written = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point signal_due{}, signal_sent{};
    bool signal_pending = o.signal_number != 0, signal_timed = false, sent = false;
    bool inspected = false;
    int status = 0;
    bool exited = false;
    while (!exited) {
        if (in_fd >= 0 && written < o.input.size()) {
            // May take only part of the input; a full pipe (EAGAIN) is tried again on the next
            // pass. An error such as EPIPE gives up the rest, so the pipe is closed below.
            ssize_t n = write(in_fd, o.input.data() + written, o.input.size() - written);
            if (n > 0)
                written += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN)
                written = o.input.size();
        }
        if (in_fd >= 0 && written >= o.input.size() && !o.keep_input_open) {
            close(in_fd);
            in_fd = -1;
        }
        // Searches all output so far, so a marker split between two reads is found; an empty
        // marker matches on the first pass.
        if (o.inspect && !inspected && run.out.find(o.inspect_after) != std::string::npos) {
            inspected = true;
            o.inspect(pid);
        }
        // The delay counts from the pass that finds the text: found at 200 ms with a delay of 50,
        // the signal goes on the first pass at or after 250 ms.
        if (signal_pending && !signal_timed &&
            (o.signal_after.empty() || run.out.find(o.signal_after) != std::string::npos)) {
            signal_timed = true;
            signal_due = Clock::now() + std::chrono::milliseconds(o.signal_delay_ms);
        }
        if (signal_pending && signal_timed && Clock::now() >= signal_due) {
            kill(signalled, o.signal_number);
            signal_sent = Clock::now();
            signal_pending = false;
            sent = true;
        }
        pollfd fds[3];
        int count = 0;
        if (out_fd >= 0) fds[count++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[count++] = {err_fd, POLLIN, 0};
        // Polled only while input remains; an idle pipe is always writable and would turn the 2 ms
        // pause into a busy loop.
        if (in_fd >= 0 && written < o.input.size()) fds[count++] = {in_fd, POLLOUT, 0};
        poll(fds, static_cast<nfds_t>(count), 2);
        char buf[65536];
        for (int i = 0; i < count; ++i) {
            // Standard input is in the set only to wake the loop, as the writing is done at its
            // top. POLLHUP may come without POLLIN at the end of a stream, and the read then
            // returns 0.
            if (fds[i].fd == in_fd || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            std::string& sink = fds[i].fd == out_fd ? run.out : run.err;
            if (n > 0) {
                run.cut_off |= !keep(sink, buf, static_cast<size_t>(n), o.stream_limit);
            } else if (n == 0) {
                close(fds[i].fd);
                (fds[i].fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
        // Never a blocking wait: with no stream left to read (none captured, or both at their
        // end while the child lives), the poll above is the loop's 2 ms pause, and the
        // timeout below still holds.
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        // SIGKILL cannot be caught, so a blocking wait is fine here. That wait reaps the child, so
        // exited is set by hand.
        if (!exited && run.cut_off) {
            kill(signalled, SIGKILL);
            waitpid(pid, &status, 0);
            exited = true;
        }
        // Checked after the waitpid above, so a program seen to have finished on this pass is not
        // reported as timed out.
        if (!exited && ms_since(start) > o.timeout_ms) {
            kill(signalled, SIGKILL);
            waitpid(pid, &status, 0);
            run.timed_out = true;
            exited = true;
        }
    }
    // Whatever is left in the pipes after the exit, up to the limit.
    for (int* fd : {&out_fd, &err_fd}) {
        if (*fd < 0) continue;
        // A process the program started may still hold the writing end; a blocking read would wait
        // for it, whereas this one stops once the pipe is empty.
        set_nonblocking(*fd);
        std::string& sink = fd == &out_fd ? run.out : run.err;
        char buf[65536];
        ssize_t n;
        while (!run.cut_off && (n = read(*fd, buf, sizeof buf)) > 0) {
            run.cut_off |= !keep(sink, buf, static_cast<size_t>(n), o.stream_limit);
        }
        close(*fd);
    }
    if (run.cut_off)
        ADD_FAILURE() << "the program wrote more than " << o.stream_limit
                      << " bytes to a captured stream and was killed";
    if (run.timed_out)
        ADD_FAILURE() << "the program ran for more than " << o.timeout_ms << " ms and was killed";
    // Still open if keep_input_open was set or the program ended before taking all its input.
    if (in_fd >= 0) close(in_fd);
    // Includes the last loop pass and the draining above; it stays -1 when the child ended before
    // the signal was due.
    if (sent) run.ms_from_signal_to_exit = ms_since(signal_sent);
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.term_signal = WTERMSIG(status);
#ifdef TUMBRIL_SANITIZED
    // Whatever a test compares, a sanitizer report from the program fails it.
    if (run.err.find("Sanitizer") != std::string::npos ||
        run.err.find("runtime error:") != std::string::npos)
        ADD_FAILURE() << "sanitizer report from the program:\n" << run.err;
#endif
    return run;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tumbril-XXXXXX").string();
    // Replaces the six X characters in place, so the pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Give back write permission first, so that read-only folders made by a test can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // is_directory and permissions follow links, so without the second test a link to a folder
        // elsewhere would change that folder. The permission is added before the walk descends
        // into the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    // The walk yields only what lies below the folder, not the folder itself.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

// Copies until the end without asking for a size, which suits /proc files. A missing file gives an
// empty string, just as an empty one does.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reports no failure; enter_limited_memory_group opens the file afterwards to check.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    // Does not follow links, so a link whose target is gone still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    // A path that cannot be resolved comes back unchanged.
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

ProgramRun run_with_input(const std::string& directory, const std::string& input,
                          RunOptions options) {
    // The options are a copy, so the caller's own keep their input and directory.
    options.input = input;
    options.directory = directory;
    return run_program_binary(options);
}

RunWithFiles run_with_files(const std::string& input, RunOptions options) {
    TempDir dir;
    RunWithFiles outcome{run_with_input(dir.path, input, std::move(options)), "", ""};
    // Read before the return, when the TempDir removes the folder.
    outcome.at_least = read_file(dir.file("results.txt"));
    outcome.sums = read_file(dir.file("sum_results.txt"));
    return outcome;
}

std::string fixture(const std::string& name) {
    std::string path = std::string(FIXTURE_DIR) + "/" + name;
    // Does not end the test: it is marked failed and goes on with an empty string.
    if (!file_exists(path)) ADD_FAILURE() << "missing fixture " << path;
    return read_file(path);
}
