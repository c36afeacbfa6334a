// Failures: the catalogue of what can end the program, and the one path that ends it. Every
// failure is reported where it happens; nothing returns an error code for it.
#ifndef TUMBRIL_CORE_FAILURE_H
#define TUMBRIL_CORE_FAILURE_H

#include <string>
#include <string_view>

namespace tumbril::core {

// The failure numbers; each is also the exit status of its report, but for the interrupts'
// (below).
enum class Failure : int {
    bad_argument = 3,        // a command-line argument that is not one of the options
    access_denied = 9,       // a results file: permission to access file denied
    end_of_input = 24,       // no further line of standard input
    file_not_found = 29,     // a results file or its folder is missing
    open_failure = 30,       // any other failure to create a results file
    write_error = 38,        // a line cannot be written
    read_error = 39,         // standard input cannot be read
    out_of_memory = 41,      // insufficient virtual memory
    no_such_device = 42,     // a results file on an invalid device
    bad_file_name = 43,      // a results file's name or path is rejected
    write_to_readonly = 47,  // a write to a file open only for reading (never reached here)
    syntax_error = 59,       // an answer breaks the syntax of a number
    conversion_error = 64,   // an answer is out of range or cannot be converted
    array_too_large = 179,   // an array of 2^32 bytes or more
    interrupt = 200,         // a console interrupt
};

constexpr int failure_number(Failure failure) { return static_cast<int>(failure); }

// The console's interrupts. Each ends with the report of failure 200 naming its event, then
// control-C by SIGINT itself (a shell shows 130), the others with an exit status of their own
// that is no failure number (1 and 2).
enum class Interrupt { control_c, control_break, window_close };
// Writes the report of a failure without a unit (41, 179) and ends with its number. An
// interrupt that the system delivered before the failure ends the program instead, as it asks
// (the same for the two below).
[[noreturn]] void fail(Failure failure);
// The same for a failure on a unit, "unit %d, file %s" filled in.
[[noreturn]] void fail_on_unit(Failure failure, int unit, std::string_view file);
// The report of an interrupt, then the interrupt's end.
[[noreturn]] void fail_on_interrupt(Interrupt interrupt);
// The end of a signal that has no report (SIGTERM): the failure path's flush and close, then
// the signal's default action, so that the process ends by the signal itself.
[[noreturn]] void end_as_signal(int signal_number);
// An argument that is not an option, named on one line with LF on standard error, status 3.
// It comes before any results file is opened, so the common ending leaves no file behind.
[[noreturn]] void fail_on_argument(std::string_view argument);

}  // namespace tumbril::core

#endif
