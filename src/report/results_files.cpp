// results.txt (by face value) and sum_results.txt (by sum).
#include "driver/driver.h"
#include "engine/engine.h"
#include "report/report.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int max_bar = 2000;  // the "x" fields a row layout holds

std::string full_path(const char* name) {
    std::string path;
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) != nullptr) {
        path = buf;
        if (path.empty() || path.back() != '/') path += '/';
    }
    return path + name;
}

int open_failure_number(int error) {
    switch (error) {
    case EACCES: case EPERM: case EROFS: return 9;
    case ENOENT: case ENOTDIR: return 29;
    case ENXIO: case ENODEV: return 42;
    case ENAMETOOLONG: case ELOOP: case EINVAL: return 43;
    default: return 30;
    }
}

void create_file(Destination& file, int unit, const char* name) {
    file.unit = unit;
    file.name = full_path(name);
    for (;;) {
        // A FIFO in the file's place blocks here; an interrupt still ends the run.
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            file.fd = fd;
            file.whole_lines = true;
            return;
        }
        if (errno != EINTR) fail_on_unit(open_failure_number(errno), unit, file.name);
        check_interrupt();
    }
}

void write_header(Destination& file, std::string_view first_heading) {
    const FieldValue values[] = {text_value(first_heading), text_value("Casi ottenuti"),
                                 text_value("Probabilit\xE0"), text_value("Punteggio")};
    render_line(file, header_layout, values, false);
    // Written at once: the file holds its header while the trials run.
    destination_flush(file);
}

void write_rows(Destination& file, int32_t first_value, const int32_t* counts,
                const double* probabilities, size_t count, double smallest) {
    for (size_t i = 0; i < count; ++i) {
        char* row = destination_reserve(file, result_row_capacity);
        destination_commit(file, format_result_row(row, first_value + static_cast<int32_t>(i),
                                                   counts[i], probabilities[i], smallest));
    }
}

}  // namespace

Destination& at_least_file() {
    static Destination file;
    return file;
}

Destination& sum_file() {
    static Destination file;
    return file;
}

void open_results_files() {
    create_file(at_least_file(), 20, "results.txt");
    write_header(at_least_file(), "Maggiore o uguale di");
    create_file(sum_file(), 30, "sum_results.txt");
    write_header(sum_file(), "Somma");
}

int32_t bar_length(double probability, double smallest) {
    double x = (probability * 3.0) / smallest;
    if (x >= max_bar) return max_bar;
    if (!(x >= 0.0)) return 0;  // negative or not a number: no bar
    return static_cast<int32_t>(x + 0.5);
}

void render_result_row(std::string& text, int32_t value, int32_t count, double probability,
                       double smallest) {
    FieldValue values[4 + max_bar];
    values[0] = integer_value(value);
    values[1] = integer_value(count);
    values[2] = real_value(probability * 100.0);
    values[3] = text_value("%");
    int32_t length = bar_length(probability, smallest);
    for (int32_t i = 0; i < length; ++i) values[4 + i] = text_value("x");
    render_lines(text, row_layout, std::span<const FieldValue>(values, 4 + static_cast<size_t>(length)),
                 false);
}

void write_results(const RunSettings& settings, const Tallies& tallies,
                   double smallest_sum_probability) {
    write_rows(sum_file(), settings.dice_count, tallies.sum_counts, tallies.sum_probabilities,
               tallies.sum_size, smallest_sum_probability);
    // The sum table is complete on disk before the first at-least row exists, so that a write
    // failing in it leaves results.txt with its header alone.
    destination_flush(sum_file());
    size_t faces = settings.face_count > 0 ? static_cast<size_t>(settings.face_count) : 0;
    double smallest_at_least = smallest_positive(tallies.at_least_probabilities, faces);
    write_rows(at_least_file(), 1, tallies.at_least_counts, tallies.at_least_probabilities, faces,
               smallest_at_least);
}

void close_results_files() {
    for (Destination* file : {&at_least_file(), &sum_file()}) {
        destination_flush(*file);
        int fd = file->fd;
        file->fd = -1;
        // Some file systems report a lost write only when the file is closed.
        if (fd >= 0 && close(fd) != 0 && errno != EINTR) fail_on_unit(38, file->unit, file->name);
    }
}
