// More of the program's fixed texts and small expected results, for the fault tests.
#ifndef TUMBRIL_TESTS_CONSOLE_TEXTS_H
#define TUMBRIL_TESTS_CONSOLE_TEXTS_H

#include "dialogue_texts.h"
#include "program_run.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>

inline const std::string traceback_header =
    "Image              PC        Routine            Line        Source             \r\n";

// One result row: value, count and percentage right-aligned in 20 columns, "%" in column 83,
// then the bar.
inline std::string result_row(const std::string& value, const std::string& count,
                              const std::string& percentage, int bar) {
    auto right = [](const std::string& text) { return std::string(20 - text.size(), ' ') + text; };
    std::string row = " " + right(value) + " " + right(count) + " " + right(percentage) +
                      std::string(19, ' ') + "%";
    if (bar > 0) row += " " + std::string(static_cast<size_t>(bar), 'x');
    return row + "\r\n";
}

// One die with two faces, systematic mode: the answers, the echo and both files.
inline const std::string one_die_two_faces = "1\n1\n2\n";
inline const std::string one_die_two_faces_echo = "   1\r\n   2\r\n";
inline const std::string one_die_two_faces_sums =
    sum_header + result_row("1", "1", "50.0", 3) + result_row("2", "1", "50.0", 3);
inline const std::string one_die_two_faces_at_least =
    at_least_header + result_row("1", "2", "100.0", 6) + result_row("2", "1", "50.0", 3);

// The three console interrupts, with the word of their report and their exit status.
struct Interrupt {
    int signal_number;
    const char* event;
    int exit_status;
};
inline const Interrupt interrupts[] = {
    {SIGINT, "control-C", 130},
    {SIGQUIT, "control-BREAK", 1},
    {SIGHUP, "window-CLOSE", 2},
};

inline std::string interrupt_report(const char* event) {
    return report_lines("error", 200, std::string("program aborting due to ") + event + " event");
}

// The failure report for a severe failure on the console's input.
inline std::string console_input_report(int number, const std::string& what) {
    return report_lines("severe", number, what + ", unit -4, file CONIN$");
}

// The directory with every symbolic link resolved, as the program names its files.
inline std::string real_path(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

#endif
