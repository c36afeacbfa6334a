// Runs the real program as a child process: piped or given standard streams, a working
// directory, an optional interrupt, and everything it wrote captured byte for byte.
#ifndef TUMBRIL_TESTS_PROGRAM_RUN_H
#define TUMBRIL_TESTS_PROGRAM_RUN_H

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct RunOptions {
    std::string program;                 // another build of the program, instead of program_path()
    std::vector<std::string> arguments;  // after the program's name
    std::string input;             // written to a pipe on standard input, which is then closed
    bool keep_input_open = false;  // leave the pipe open after the input (the program waits)
    std::string directory;         // working directory of the child
    int stdin_fd = -1;             // instead of the pipe: this descriptor (a file, /dev/null, ...)
    int stdout_fd = -1;            // instead of capturing standard output
    bool close_stdout_reader = false;   // capture nothing and close the reading end at once
    bool stderr_to_stdout = false;      // standard error the same descriptor as standard output
    long address_space_limit = 0;       // RLIMIT_AS in bytes, 0 for none
    long stack_limit = 0;               // RLIMIT_STACK in bytes, 0 for none
    long process_limit = 0;             // RLIMIT_NPROC, 0 for none (root is not held to it)
    std::vector<int> ignored_at_start;  // signals the program is started with ignored
    // The system refuses the program every thread it would start, root or not (x86-64 only:
    // exit status 125 elsewhere).
    bool threads_refused = false;
    // A limit in bytes on the child's own memory control group, in a private view of the file
    // system (0 for none); exit status 125 when the system allows no such view.
    long memory_group_limit = 0;
    // The memory the system seems to have available (its /proc/meminfo covered in a private
    // view), in bytes (0 to leave it); exit status 125 when the system allows no such view.
    long system_memory_available = 0;
    // In a private view of the file system, the root folder's read-only (so that a run in /
    // makes nothing there); exit status 125 when the system allows no such view.
    bool root_read_only = false;
    // Send `signal_number` once standard output holds `signal_after` (or at once when empty),
    // after waiting `signal_delay_ms` more.
    int signal_number = 0;
    std::string signal_after;
    int signal_delay_ms = 0;
    // The child leads a process group of its own, and the signal goes to the whole group, as a
    // terminal sends its interrupt key to the foreground job (a shell and the program it runs).
    bool signal_process_group = false;
    int timeout_ms = 60000;  // the child is killed after this
    // RLIMIT_FSIZE in bytes (0 for none): by default no run may fill the disk, whatever fault
    // makes it write on.
    long file_size_limit = 256L << 20;
    // The most kept of each captured stream, enough for every comparison; a child that writes
    // more is killed and the test fails.
    size_t stream_limit = size_t{64} << 20;
    // Called once with the child's process id when standard output holds `inspect_after`,
    // before any signal is sent: a look at the running child.
    std::function<void(pid_t)> inspect;
    std::string inspect_after;
    // Run without the power to override file permissions, so that a read-only folder is
    // read-only even when the tests run as root.
    bool without_permission_override = false;
    bool close_standard_input = false;     // start the program with descriptor 0 closed
    bool close_standard_output = false;    // the same for descriptor 1
    bool close_standard_error = false;     // and for descriptor 2
    std::vector<std::string> environment;  // NAME=VALUE entries added to the child's environment
    bool one_processor = false;  // the child may use only the first processor the tests may
};

struct ProgramRun {
    std::string out;  // standard output
    std::string err;  // standard error
    int exit_status = -1;
    int term_signal = 0;  // signal that killed the child, 0 if it exited
    bool timed_out = false;
    bool cut_off = false;  // a stream passed stream_limit and the child was killed
    double ms_from_signal_to_exit = -1;
};

ProgramRun run_program_binary(const RunOptions& options);

// Whether file permissions hold for the program started with without_permission_override
// (false when the tests run as root and the power to override them cannot be given up).
bool permissions_can_be_enforced();

// The processor where one_processor runs the child: for a run whose length must not depend on
// how many there are. The one ctest allotted the test (RESOURCE_GROUPS, tests/CMakeLists.txt),
// so that such runs side by side each have one of their own; else, or when the test may not
// use it, the first of the processors the test may use.
int one_usable_processor();

// Binds the calling process to one_usable_processor(); false when the system refuses.
bool pin_to_one_usable_processor();

// The path of the program under test.
const char* program_path();

// How many times as long as an optimised build the program under test takes for the same
// work: more unoptimised or instrumented, as the tests' timeouts have it.
constexpr int time_scale = TUMBRIL_TIME_SCALE;

// Whether the program runs under user-mode emulation (TUMBRIL_EMULATED set, as the cross test
// preset does): limits of the process then bind the emulator, and times are the emulator's.
bool under_emulation();

// A fresh directory, removed with everything in it when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// The program run in `directory` with `input` on standard input, the rest as in `options`.
ProgramRun run_with_input(const std::string& directory, const std::string& input,
                          RunOptions options = {});

// A run in a fresh directory of its own, with what it left in both results files (empty for
// a file it did not make).
struct RunWithFiles {
    ProgramRun run;
    std::string at_least, sums;  // results.txt, sum_results.txt
};
// `options.directory` is the fresh directory's.
RunWithFiles run_with_files(const std::string& input, RunOptions options = {});

// The bytes of a file under tests/fixtures.
std::string fixture(const std::string& name);

// The directory with every symbolic link resolved, as the program names its files.
std::string real_path(const std::string& path);

#endif
