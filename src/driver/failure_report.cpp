// The failure report: one line naming the failure, the traceback header, then the end.
#include "driver/driver.h"
#include "report/report.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

struct CatalogueEntry {
    int number;
    const char* message;  // with "%d" and "%s" where the unit and the file go
};

constexpr CatalogueEntry catalogue[] = {
    {9, "permission to access file denied, unit %d, file %s"},
    {24, "end-of-file during read, unit %d, file %s"},
    {29, "file not found, unit %d, file %s"},
    {30, "open failure, unit %d, file %s"},
    {38, "error during write, unit %d, file %s"},
    {39, "error during read, unit %d, file %s"},
    {41, "insufficient virtual memory"},
    {42, "no such device, unit %d, file %s"},
    {43, "file name specification error, unit %d, file %s"},
    {47, "write to READONLY file, unit %d, file %s"},
    {59, "list-directed I/O syntax error, unit %d, file %s"},
    {64, "input conversion error, unit %d, file %s"},
    {179, "Cannot allocate array - overflow on array size calculation."},
    {200, "program aborting due to %s event"},
};

const char* message_of(int number) {
    for (const CatalogueEntry& entry : catalogue)
        if (entry.number == number) return entry.message;
    return "unknown failure";
}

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

void write_quietly(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

}  // namespace

std::string failure_report_text(int number, int unit, std::string_view file) {
    std::string text = "tumbrilcoxast: ";
    text += number == 200 ? "error" : "severe";
    text += " (" + std::to_string(number) + "): ";
    fill_message(text, message_of(number), unit, file);
    text += "\r\n";
    text += "Image              PC        Routine            Line        Source             \r\n";
    return text;
}

// Flushes what every destination holds, writes the report and ends with `status`.
[[noreturn]] void end_with_report(const std::string& report, int status) {
    destination_flush_quietly(console_output());
    destination_flush_quietly(at_least_file());
    destination_flush_quietly(sum_file());
    write_quietly(2, report);
    // Closing the descriptors hands every written line to the system; nothing else is pending.
    if (at_least_file().fd >= 0) close(at_least_file().fd);
    if (sum_file().fd >= 0) close(sum_file().fd);
    _exit(status);
}

void fail_on_unit(int number, int unit, std::string_view file) {
    end_with_report(failure_report_text(number, unit, file), number);
}

void fail(int number) { fail_on_unit(number, 0, ""); }
