// The whole run with arbitrary bytes on standard input. Each input runs the program in a
// forked child (it ends through _exit), in a scratch directory, with standard input a pipe.
// The child hands its coverage counters back before it ends, so the fuzzer still sees which
// paths the run took. Checked: the run ends normally or with a catalogue number and its
// report, and every results file left behind is well formed.
#include "core/line_input_seam.h"
#include "driver/console_answers.h"
#include "driver/parse_int32.h"
#include "driver/run.h"
#include "program_texts.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tumbril::core;
using namespace tumbril::driver;

extern "C" {
void __real___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop);
void __real__exit(int status);
void __wrap__exit(int status);
}

namespace {

std::string scratch_directory;
uint8_t* counters = nullptr;  // the coverage counters of the instrumented code
uint8_t* shared_counters = nullptr;
size_t counter_count = 0;
bool in_child = false;

// Small answers keep every run short: systematic runs of at most 4^4 combinations, short
// statistical runs. Values outside are the answer reader's concern, fuzzed on its own.
constexpr int32_t smallest_answer = -4;
constexpr int32_t largest_answer = 4;

void require(bool holds, const char* what, const std::string& detail) {
    if (holds) return;
    std::fprintf(stderr, "dialogue_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

bool answers_are_small(std::string_view bytes) {
    LineReader in = line_reader_over(bytes);
    std::string line;
    while (read_line(in, line)) {
        AnswerOutcome outcome = parse_answer_line(line);
        if (outcome.kind == AnswerOutcome::value &&
            (outcome.value_read < smallest_answer || outcome.value_read > largest_answer))
            return false;
    }
    return true;
}

std::string read_all(int fd) {
    std::string bytes;
    char buf[65536];
    lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    return bytes;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string file_bytes(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return {};
    std::string bytes = read_all(fd);
    close(fd);
    return bytes;
}

// Header line first; every line, the last included, ends with CR LF; no CR elsewhere.
void require_well_formed(const std::string& path, const std::string& header) {
    std::string bytes = file_bytes(path);
    require(bytes.compare(0, header.size(), header) == 0, "header line missing", path);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r')
            require(i + 1 < bytes.size() && bytes[i + 1] == '\n', "lone CR", path);
        if (bytes[i] == '\n') require(i > 0 && bytes[i - 1] == '\r', "LF without CR", path);
    }
    require(bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0,
            "last line incomplete", path);
}

bool is_catalogue_number(int n) {
    for (int known : {9, 24, 29, 30, 38, 39, 41, 42, 43, 47, 59, 64, 179})
        if (n == known) return true;
    return false;
}

void require_report_matches(int status, const std::string& err) {
    if (status == 0) {
        require(err.empty(), "report after a normal end", err);
        return;
    }
    require(is_catalogue_number(status), "exit status outside the catalogue", err);
    std::string first = "tumbrilcoxast: severe (" + std::to_string(status) + "): ";
    require(err.compare(0, first.size(), first) == 0, "report does not match the status", err);
    size_t line_end = err.find("\r\n");
    require(line_end != std::string::npos && err.substr(line_end + 2) == traceback_header,
            "report is not one line and the traceback header", err);
}

[[noreturn]] void run_child(int input_fd, int err_fd) {
    in_child = true;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null_fd = open("/dev/null", O_WRONLY);
    if (chdir(scratch_directory.c_str()) != 0 || null_fd < 0) __real__exit(126);
    dup2(input_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    close(input_fd);
    close(null_fd);
    close(err_fd);
    __wrap__exit(run_program(0, nullptr, tumbril::engine::lane_paths()));
    __builtin_unreachable();
}

}  // namespace

// The instrumented code announces its counters at start; the fuzzer gets them as well.
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t* start, uint8_t* stop) {
    if (counters == nullptr) {
        counters = start;
        counter_count = static_cast<size_t>(stop - start);
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}

// Every end of the child's run passes here: the counters go back to the fuzzer first.
extern "C" void __wrap__exit(int status) {
    if (in_child && shared_counters != nullptr)
        std::memcpy(shared_counters, counters, counter_count);
    __real__exit(status);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/tumbril-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    scratch_directory = pattern;
    if (counters == nullptr) std::abort();
    void* shared =
        mmap(nullptr, counter_count, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) std::abort();
    shared_counters = static_cast<uint8_t*>(shared);
    signal(SIGPIPE, SIG_IGN);
    std::atexit([] {
        unlink((scratch_directory + "/results.txt").c_str());
        unlink((scratch_directory + "/sum_results.txt").c_str());
        rmdir(scratch_directory.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!answers_are_small(bytes)) return 0;

    const std::string at_least_path = scratch_directory + "/results.txt";
    const std::string sum_path = scratch_directory + "/sum_results.txt";
    unlink(at_least_path.c_str());
    unlink(sum_path.c_str());

    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) std::abort();
    int err_fd = memfd_create("stderr", MFD_CLOEXEC);
    if (err_fd < 0) std::abort();
    std::memset(shared_counters, 0, counter_count);

    pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        close(input[1]);
        run_child(input[0], err_fd);
    }
    close(input[0]);
    for (size_t written = 0; written < size;) {
        ssize_t n = write(input[1], data + written, size - written);
        if (n <= 0) break;  // the run ended without reading everything
        written += static_cast<size_t>(n);
    }
    close(input[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    for (size_t i = 0; i < counter_count; ++i) {
        unsigned sum = counters[i] + shared_counters[i];
        counters[i] = static_cast<uint8_t>(sum > 255 ? 255 : sum);
    }
    const std::string err = read_all(err_fd);
    close(err_fd);

    require(WIFEXITED(status), "the run did not end by itself", err);
    const int exit_status = WEXITSTATUS(status);
    require_report_matches(exit_status, err);
    if (exists(sum_path)) require(exists(at_least_path), "sum file without results.txt", err);
    if (exit_status == 0) require(exists(sum_path), "normal end without both files", err);
    if (exists(at_least_path)) require_well_formed(at_least_path, at_least_header);
    if (exists(sum_path)) require_well_formed(sum_path, sum_header);
    return 0;
}
