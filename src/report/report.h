// Reporting: fixed-width line layouts, buffered destinations and the two results files.
#ifndef TUMBRIL_REPORT_H
#define TUMBRIL_REPORT_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// ---- Destinations -----------------------------------------------------------------------

// A file descriptor with a large write buffer. Lines are appended whole; the buffer goes out
// when it fills, before a prompt waits, before a failure report, at an interrupt and at the end.
struct Destination {
    int fd = -1;
    int unit = 0;          // number shown in failure reports
    std::string name;      // file name shown in failure reports
    char* buffer = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    size_t sent = 0;            // bytes at the front of the buffer already written
    bool whole_lines = false;   // a file: a failed write leaves only its complete lines
    uint64_t written = 0;       // bytes handed to fd so far
    uint64_t complete = 0;      // of those, up to the end of the last complete line
};

// The console's standard output (unit -1, "CONOUT$").
Destination& console_output();

// Appends bytes; writes the buffer out when it would overflow. Failure 38 on a failed write.
void destination_append(Destination& out, const char* bytes, size_t count);
// Room for `count` more bytes at the end of the buffer (flushing first if needed); the caller
// fills it and then calls destination_commit.
char* destination_reserve(Destination& out, size_t count);
void destination_commit(Destination& out, size_t count);
// Writes everything buffered. Failure 38 on a failed write.
void destination_flush(Destination& out);
// True when standard output is a terminal (checked once).
bool console_is_terminal();
// Best effort, for the failure path: writes what it can within a short time, reports nothing.
void destination_flush_quietly(Destination& out);

// ---- Line layouts -------------------------------------------------------------------------

enum class ElementKind : uint8_t { text, integer, fixed, skip, group };

struct LayoutElement {
    ElementKind kind;
    int width;      // field width, or number of positions of a skip
    int digits;     // digits after the point (fixed-point fields)
    int repeat;     // repeat count of a field or group
    const LayoutElement* children;  // group members
    int child_count;
};

struct LineLayout {
    const LayoutElement* elements;
    int count;
};

extern const LineLayout prompt_layout;
extern const LineLayout header_layout;
extern const LineLayout echo_layout;
extern const LineLayout progress_layout;
extern const LineLayout row_layout;

// One value handed to a field: a text, a 32-bit integer or a double.
struct FieldValue {
    ElementKind kind;
    std::string_view text;
    int32_t integer;
    double real;
};
inline FieldValue text_value(std::string_view t) { return {ElementKind::text, t, 0, 0.0}; }
inline FieldValue integer_value(int32_t v) { return {ElementKind::integer, {}, v, 0.0}; }
inline FieldValue real_value(double x) { return {ElementKind::fixed, {}, 0, x}; }

// Field renderers: each appends exactly `width` bytes to `line`.
void render_text_field(std::string& line, int width, std::string_view text);
void render_integer_field(std::string& line, int width, int32_t value);
void render_fixed_field(std::string& line, int width, int digits, double value);

// Renders the values into the layout as lines, each completed line followed by CR LF; with
// `stay_on_line` the last line gets no line end. Appends the bytes to `text`.
void render_lines(std::string& text, const LineLayout& layout, std::span<const FieldValue> values,
                  bool stay_on_line);
// The same, handed to a destination.
void render_line(Destination& out, const LineLayout& layout, std::span<const FieldValue> values,
                 bool stay_on_line);

// ---- Results files ------------------------------------------------------------------------

Destination& at_least_file();  // results.txt, unit 20
Destination& sum_file();       // sum_results.txt, unit 30

// Creates or replaces results.txt, then sum_results.txt, each with its header line.
// Failures 9, 29, 30, 42, 43 on creation, 38 on a write; does not return then.
void open_results_files();

struct RunSettings;
struct Tallies;
// Rounded 3 x p / m, with p the row's probability and m the table's smallest positive one;
// at most the 2000 "x" a row can hold.
int32_t bar_length(double probability, double smallest);
// Appends one data row (value, count, percentage, bar) with its line end.
void render_result_row(std::string& text, int32_t value, int32_t count, double probability,
                       double smallest);
// The bytes of a data row with its line end, at most result_row_capacity of them.
constexpr size_t result_row_capacity = 84 + 2000 + 2;
// The same row as render_result_row, formatted into `out`; returns its length.
size_t format_result_row(char* out, int32_t value, int32_t count, double probability,
                         double smallest);
// All rows of sum_results.txt, then all rows of results.txt.
void write_results(const RunSettings& settings, const Tallies& tallies,
                   double smallest_sum_probability);
// Writes out both files' buffers and closes them (normal end).
void close_results_files();

#endif
