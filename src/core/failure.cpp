// The failure report: one line naming the failure, the traceback header, then the end.
#include "core/failure.h"

#include "core/interrupts.h"
#include "core/line_end.h"
#include "core/open_destinations.h"
#include "core/program.h"
#include "core/share_line.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace tumbril::core {

namespace {

struct CatalogueEntry {
    Failure failure;
    const char* message;
};

constexpr CatalogueEntry catalogue[] = {
    {Failure::bad_argument, "argomento non valido: %s (vedi " TUMBRIL_PROGRAM_NAME " --help)"},
    {Failure::access_denied, "permission to access file denied, unit %d, file %s"},
    {Failure::end_of_input, "end-of-file during read, unit %d, file %s"},
    {Failure::file_not_found, "file not found, unit %d, file %s"},
    {Failure::open_failure, "open failure, unit %d, file %s"},
    {Failure::write_error, "error during write, unit %d, file %s"},
    {Failure::read_error, "error during read, unit %d, file %s"},
    {Failure::out_of_memory, "insufficient virtual memory"},
    {Failure::no_such_device, "no such device, unit %d, file %s"},
    {Failure::bad_file_name, "file name specification error, unit %d, file %s"},
    {Failure::write_to_readonly, "write to READONLY file, unit %d, file %s"},
    {Failure::syntax_error, "list-directed I/O syntax error, unit %d, file %s"},
    {Failure::conversion_error, "input conversion error, unit %d, file %s"},
    {Failure::array_too_large, "Cannot allocate array - overflow on array size calculation."},
    {Failure::interrupt, "program aborting due to %s event"},
};

struct InterruptEntry {
    Interrupt interrupt;
    const char* event;  // the "%s" of failure 200
    int exit_status;    // the end, where end_signal is 0
    int end_signal;     // or the end by this signal itself
};

// An interrupted run is not a success. Control-C ends by SIGINT itself, after its report: a
// shell shows 130, and one that was waiting for the program stops its loop or script too,
// where a plain exit with 130 would tell it that the program took the key for itself.
constexpr InterruptEntry interrupt_catalogue[] = {
    {Interrupt::control_c, "control-C", 0, SIGINT},
    {Interrupt::control_break, "control-BREAK", 1, 0},
    {Interrupt::window_close, "window-CLOSE", 2, 0},
};

// Fills "%d" with the unit and "%s" with the file name.
void fill_message(std::string& out, const char* message, int unit, std::string_view file) {
    for (const char* p = message; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 'd') {
            out += std::to_string(unit);
            ++p;
        } else if (p[0] == '%' && p[1] == 's') {
            out.append(file);
            ++p;
        } else {
            out.push_back(*p);
        }
    }
}

// The argument between quotes, each byte that would break the line or move the cursor shown
// as \xHH, so that the report stays one line whatever was typed.
std::string quoted_argument(std::string_view argument) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted = "\"";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += hex[byte >> 4];
            quoted += hex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// The catalogue message, with "%d" for the unit and "%s" for the file (or the interrupt's
// event) where it has them.
const char* failure_message(Failure failure) {
    for (const CatalogueEntry& entry : catalogue)
        if (entry.failure == failure) return entry.message;
    return "unknown failure";
}

// The report's text: the line naming the failure and the traceback header, each with CR LF.
std::string failure_report_text(Failure failure, int unit, std::string_view file) {
    std::string text = TUMBRIL_PROGRAM_NAME ": ";
    text += failure == Failure::interrupt ? "error" : "severe";
    text += " (" + std::to_string(failure_number(failure)) + "): ";
    fill_message(text, failure_message(failure), unit, file);
    text += line_end;
    text +=
        "Image              PC        Routine            Line        Source             " TUMBRIL_LINE_END;
    return text;
}

// Erases the share line, flushes every open destination, writes the report (if any) to
// standard error in one piece and closes the open files, all within one deadline: a reader
// that stalls one stream, or both on one pipe, holds up the end no longer than 50 ms in all.
void leave_whole_lines(std::string_view report) {
    const QuietDeadline deadline = quiet_deadline_from_now();
    end_share_line(deadline);  // what follows starts at the start of a line
    flush_open_destinations_quietly(deadline);
    if (!report.empty()) write_quietly(2, report.data(), report.size(), deadline);
    close_open_files();
}

// The failure path: the report, then the end of the process with `status`.
[[noreturn]] void end_with_report(const std::string& report, int status) {
    leave_whole_lines(report);
    _exit(status);
}

// A failure that is no interrupt ends with its own report, unless an interrupt came first:
// a signal the system delivered before the failure decides the end, as it would have had the
// interrupted call seen it.
[[noreturn]] void end_with_failure_report(const std::string& report, int status) {
    settle_interrupts();
    check_interrupt();
    end_with_report(report, status);
}

// The end by the signal's default action, once whatever had to be written is out.
[[noreturn]] void end_by_signal(int signal_number) {
    signal(signal_number, SIG_DFL);
    leave_signals_to_this_thread();
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);  // only if the default action let the process go on
}

}  // namespace

void fail_on_unit(Failure failure, int unit, std::string_view file) {
    end_with_failure_report(failure_report_text(failure, unit, file), failure_number(failure));
}

void fail(Failure failure) { fail_on_unit(failure, 0, ""); }

void fail_on_interrupt(Interrupt interrupt) {
    InterruptEntry entry = interrupt_catalogue[0];
    for (const InterruptEntry& e : interrupt_catalogue)
        if (e.interrupt == interrupt) entry = e;
    const std::string report = failure_report_text(Failure::interrupt, 0, entry.event);
    if (entry.end_signal == 0) end_with_report(report, entry.exit_status);
    leave_whole_lines(report);
    end_by_signal(entry.end_signal);
}

void end_as_signal(int signal_number) {
    leave_whole_lines({});
    end_by_signal(signal_number);
}

void fail_on_argument(std::string_view argument) {
    std::string text = TUMBRIL_PROGRAM_NAME ": ";
    fill_message(text, failure_message(Failure::bad_argument), 0, quoted_argument(argument));
    text += "\n";
    end_with_failure_report(text, failure_number(Failure::bad_argument));
}

}  // namespace tumbril::core
