// The program at a terminal of its own: a pseudo-terminal whose child is the leader of a new
// session with the terminal as its controlling one, so that it runs in the terminal's
// foreground. The bytes the program wrote to the terminal are read raw from the master side,
// as the program wrote them (no line-end translation), so that every rewrite of a line can be
// counted, which a screen cannot show.
#ifndef TUMBRIL_TESTS_PSEUDO_TERMINAL_H
#define TUMBRIL_TESTS_PSEUDO_TERMINAL_H

#include <string>
#include <vector>

struct TerminalRunOptions {
    std::string directory;                 // working directory of the child
    std::string input;                     // on a pipe as standard input, which is then closed
    bool output_on_terminal = true;        // standard output the terminal, else a captured pipe
    bool errors_on_terminal = true;        // the same for standard error
    bool one_processor = true;             // the child may use only one processor
    std::vector<std::string> environment;  // NAME=VALUE entries added to the child's
    int timeout_ms = 60000;                // the child is killed after this
    // The terminal's width in columns, as a terminal emulator sets it; 0 leaves it untold, as
    // a fresh pseudo-terminal is.
    unsigned short columns = 0;
    // When not 0, the width it is set to once the terminal holds the first share line.
    unsigned short columns_after_first_line = 0;
};

struct TerminalRun {
    std::string terminal;  // every byte written to the terminal
    std::string out, err;  // the pipes, when not the terminal
    int exit_status = -1;
    int term_signal = 0;
    bool timed_out = false;
    bool cut_off = false;  // it wrote more than 64 MiB in all and was killed
    // Since the child was started: when the terminal first held `dei lanci` (the share
    // line; -1 if never) and its erase, and when the child had ended.
    double ms_to_first_share_line = -1;
    double ms_to_first_erase = -1;
    double ms_to_exit = -1;
};

// Runs the program under test as the options say; every wait is bounded by the timeout, after
// which the child is killed.
TerminalRun run_at_terminal(const TerminalRunOptions& options);

// The bytes that erase the share line.
inline const std::string share_erase = "\r \x1b[J\r";

// The share lines in the terminal's bytes, in order: the text of every "\r<text>\x1b[J\r"
// but the erase.
std::vector<std::string> share_writes(const std::string& terminal);

#endif
