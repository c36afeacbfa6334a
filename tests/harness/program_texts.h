// What the program writes, byte for byte: banner, prompts, refusals, header lines, failure
// reports and the kinds of interrupt, with a few small expected results built from them.
// Plain text only (no test framework, no process handling), so that the fuzz targets hold the
// program to the same bytes as the tests.
#ifndef TUMBRIL_TESTS_PROGRAM_TEXTS_H
#define TUMBRIL_TESTS_PROGRAM_TEXTS_H

#include "core/program.h"

#include <csignal>
#include <string>

// ---- Console ----------------------------------------------------------------------------

inline const std::string banner =
    " ==============================================================================\r\n"
    "                  Tumbrilcoxast v" TUMBRIL_VERSION
    " by Merrowfaldine \r\n"
    " ==============================================================================\r\n";
inline const std::string mode_prompt = "               Modo (stat = 0, sist = 1) >> ";
inline const std::string random_prompt = "                  Dimmi un numero a caso >> ";
inline const std::string throws_prompt = " Dimmi quanti lanci devo fare (0 = auto) >> ";
inline const std::string dice_prompt = "               Quanti dadi devo lanciare >> ";
inline const std::string faces_prompt = "                 Quante facce ha il dado >> ";

// Everything standard output holds before the first throw, by mode.
inline const std::string systematic_dialogue = banner + mode_prompt + dice_prompt + faces_prompt;
inline const std::string statistical_dialogue =
    banner + mode_prompt + random_prompt + throws_prompt + dice_prompt + faces_prompt;

// Automatic mode's line before each further batch: the iteration right-aligned in 5 columns,
// then the error of the last batch in 9 (asterisks while there is none to show).
inline const std::string progress_start = ">> Iterazione ";
inline const std::string progress_error = "   Error =  ";
inline std::string progress_line(int iteration, const std::string& error) {
    const std::string number = std::to_string(iteration);
    return progress_start + std::string(5 - number.size(), ' ') + number + progress_error + error +
           "\r\n";
}

// The refusals of dice and faces; the dice question follows each.
inline const std::string invalid_values =
    "Valori non validi: servono dadi >= 0, facce >= 1 e dadi x facce <= 2147483647\r\n";
inline const std::string too_many_combinations =
    "Troppe combinazioni: facce elevato a dadi supera 2147483647\r\n";

// ---- Results files ----------------------------------------------------------------------

inline const std::string at_least_header =
    "Maggiore o uguale di       Casi ottenuti         Probabilit\xE0           Punteggio\r\n";
inline const std::string sum_header =
    "               Somma       Casi ottenuti         Probabilit\xE0           Punteggio\r\n";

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

// ---- Failure reports --------------------------------------------------------------------

inline const std::string traceback_header =
    "Image              PC        Routine            Line        Source             \r\n";

// The whole report of a failure: one line (tag, severity, number, message), then the
// traceback header.
inline std::string report_lines(const std::string& severity, int number,
                                const std::string& message) {
    return "tumbrilcoxast: " + severity + " (" + std::to_string(number) + "): " + message + "\r\n" +
           traceback_header;
}

// A severe failure on a unit, named with its file.
inline std::string unit_report(int number, const std::string& what, int unit,
                               const std::string& file) {
    return report_lines("severe", number,
                        what + ", unit " + std::to_string(unit) + ", file " + file);
}

// The console's input is unit -4, its output unit -1.
inline std::string console_input_report(int number, const std::string& what) {
    return unit_report(number, what, -4, "CONIN$");
}
inline std::string console_output_report(int number, const std::string& what) {
    return unit_report(number, what, -1, "CONOUT$");
}

// The messages of the failures on a unit, by number.
inline const std::string permission_denied = "permission to access file denied";  // 9
inline const std::string end_of_file = "end-of-file during read";                 // 24
inline const std::string file_not_found = "file not found";                       // 29
inline const std::string open_failure = "open failure";                           // 30
inline const std::string no_such_device = "no such device";                       // 42
inline const std::string write_error = "error during write";                      // 38
inline const std::string read_error = "error during read";                        // 39
inline const std::string file_name_error = "file name specification error";       // 43
inline const std::string syntax_error = "list-directed I/O syntax error";         // 59
inline const std::string conversion_error = "input conversion error";             // 64

// The failures without a unit.
inline const std::string out_of_memory_report =
    report_lines("severe", 41, "insufficient virtual memory");
inline const std::string array_too_large_report =
    report_lines("severe", 179, "Cannot allocate array - overflow on array size calculation.");

// ---- Interrupts -------------------------------------------------------------------------

// The three console interrupts, with the word of their report and their end after it: an exit
// status, or for control-C the end by SIGINT itself (no exit status: -1, as a run records it),
// which a shell shows as 130.
struct Interrupt {
    int signal_number;
    const char* event;
    int exit_status;
    int term_signal;
};
inline const Interrupt interrupts[] = {
    {SIGINT, "control-C", -1, SIGINT},
    {SIGQUIT, "control-BREAK", 1, 0},
    {SIGHUP, "window-CLOSE", 2, 0},
};

inline std::string interrupt_report(const char* event) {
    return report_lines("error", 200, std::string("program aborting due to ") + event + " event");
}

#endif
