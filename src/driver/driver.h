// Program driver: the run sequence, the dialogue, the answer reader and the failure report.
#ifndef TUMBRIL_DRIVER_H
#define TUMBRIL_DRIVER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct RunSettings {
    int32_t mode = 2;  // 0 statistical, 1 systematic
    int32_t dice_count = 0;
    int32_t face_count = 0;
    int32_t trial_count = 0;
    bool auto_trials = false;
};

// The whole run, banner to results; returns the exit status of a normal end (0).
int run_program();

// ---- Failure report -------------------------------------------------------------------------

// Writes the report of a failure without a unit (41, 179) and ends the program with its number.
[[noreturn]] void fail(int number);
// The same for failures on a unit: "unit %d, file %s" filled in.
[[noreturn]] void fail_on_unit(int number, int unit, std::string_view file);
// The report's text, both lines with their CR LF.
std::string failure_report_text(int number, int unit, std::string_view file);
// Flushes every destination, writes the report to standard error in one piece, closes the
// results files and ends the process with `status`.
[[noreturn]] void end_with_report(const std::string& report, int status);

// ---- Console interrupts ---------------------------------------------------------------------

// Catches the interrupt key (SIGINT), the break key (SIGQUIT) and a closed console (SIGHUP);
// ignores SIGPIPE and SIGXFSZ so that a closed reader or a file size limit shows up as a
// failed write.
void install_interrupt_handlers();
// Nonzero once an interrupt has arrived. Cheap enough for hot loops.
extern volatile int pending_interrupt;
// Ends the program with the interrupt's report if one has arrived.
void handle_interrupt();
inline void check_interrupt() {
    if (pending_interrupt != 0) handle_interrupt();
}
// A descriptor that becomes readable when an interrupt arrives, for waits; -1 before install.
int interrupt_wake_fd();

// ---- Answer reader --------------------------------------------------------------------------

// What one line gives for an integer answer.
struct AnswerOutcome {
    enum Kind { value, unchanged, blank, failure } kind;
    int32_t number;  // the value, or the failure number
};
// Reads one line by the free-form rules; `blank` means the line holds nothing but blanks.
AnswerOutcome parse_answer_line(std::string_view line);

// Lines of an input stream: a descriptor, or a fixed buffer (tests, fuzzing).
struct LineReader {
    int fd = -1;
    std::string buffer;
    size_t start = 0;   // first unread byte of buffer
    bool at_end = false;
    int error = 0;      // errno of a failed read
};
LineReader& console_input();
LineReader line_reader_over(std::string_view bytes);
// Next line without its LF (and a CR before it, or at the very end of input). Returns false at
// the end of input, or on a read error (then `error` is set).
bool read_line(LineReader& in, std::string& line);

// One integer answer from `in` by the free-form rules, starting at a new line; counts the lines
// it consumed. The outcome is never `blank`.
AnswerOutcome read_answer(LineReader& in, size_t& lines_consumed);
// The dialogue's forms: report and end on failure (24, 39, 59, 64). read_integer_answer
// returns whether the reply stored a value (a null value or a slash leaves it unchanged).
bool read_integer_answer(int32_t& variable);
std::string read_answer_line();

// Asks the questions of the dialogue and fills the settings (trial_count and auto_trials
// are settled later, by the run).
void run_dialogue(RunSettings& settings, std::string& random_reply);

// ---- Seed ---------------------------------------------------------------------------------

struct SeedPair {
    uint32_t first;
    uint32_t second;
};
// The seed pair for the random-number reply: a nonzero 32-bit integer is mixed into a pair;
// anything else gives (0, 0).
SeedPair seed_from_reply(std::string_view reply);

// ---- Arrays ---------------------------------------------------------------------------------

// Reserves zeroed memory for one array of the run: failure 179 from 2^32 bytes on, 41 when the
// process cannot have it. Returns nullptr for 0 bytes.
void* allocate_run_array(uint64_t element_count, uint64_t element_size);
// Whether `bytes` more could be had without running the system out of memory.
bool memory_within_reach(uint64_t bytes);
// Any other allocation that cannot be satisfied ends the program with failure 41.
void install_memory_failure_handler();

#endif
