// results.txt (by face value) and sum_results.txt (by sum).
#include "report/results_files.h"

#include "report/result_row.h"

#include "core/failure.h"
#include "core/interrupts.h"
#include "core/open_destinations.h"
#include "text/layouts.h"
#include "text/render_line.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace tumbril::report {

namespace {

std::string full_path(const char* name) {
    std::string path;
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) != nullptr) {
        path = buf;
        if (path.empty() || path.back() != '/') path += '/';
    }
    return path + name;
}

core::Failure open_failure_of(int error) {
    switch (error) {
    case EACCES: case EPERM: case EROFS: return core::Failure::access_denied;
    case ENOENT: case ENOTDIR: return core::Failure::file_not_found;
    case ENXIO: case ENODEV: return core::Failure::no_such_device;
    case ENAMETOOLONG: case ELOOP: case EINVAL: return core::Failure::bad_file_name;
    default: return core::Failure::open_failure;
    }
}

void create_file(core::Destination& file, int unit, const char* name) {
    file.unit = unit;
    file.name = full_path(name);
    for (;;) {
        // A FIFO in the file's place blocks here; an interrupt still ends the run.
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            file.fd = fd;
            file.whole_lines = true;
            core::register_open_destination(file);
            return;
        }
        if (errno != EINTR) core::fail_on_unit(open_failure_of(errno), unit, file.name);
        core::check_interrupt();
    }
}

void write_header(core::Destination& file, std::string_view first_heading) {
    const text::FieldValue values[] = {
        text::text_value(first_heading), text::text_value("Casi ottenuti"),
        text::text_value("Probabilit\xE0"), text::text_value("Punteggio")};
    text::render_line(file, text::header_layout, values, false);
    // Written at once: the file holds its header while the trials run.
    core::destination_flush(file);
}

void write_rows(core::Destination& file, int32_t first_value, std::span<const int32_t> counts,
                std::span<const double> probabilities, double smallest) {
    for (size_t i = 0; i < counts.size(); ++i) {
        char* row = core::destination_reserve(file, result_row_capacity);
        core::destination_commit(file, format_result_row(row, first_value + static_cast<int32_t>(i),
                                                   counts[i], probabilities[i], smallest));
    }
}

}  // namespace

void open_results_files(ResultsFiles& files) {
    create_file(files.at_least, 20, "results.txt");
    write_header(files.at_least, "Maggiore o uguale di");
    create_file(files.sum, 30, "sum_results.txt");
    write_header(files.sum, "Somma");
}

void write_results(ResultsFiles& files, const engine::RunSettings& settings,
                   const engine::Tallies& tallies, const engine::EngineResult& found) {
    write_rows(files.sum, settings.dice_count, tallies.sum_counts.span(),
               tallies.sum_probabilities.span(), found.smallest_sum_probability);
    // The sum table is complete on disk before the first at-least row exists, so that a write
    // failing in it leaves results.txt with its header alone.
    core::destination_flush(files.sum);
    write_rows(files.at_least, 1, tallies.at_least_counts.span(),
               tallies.at_least_probabilities.span(), found.smallest_at_least_probability);
}

void close_results_files(ResultsFiles& files) {
    core::close_destination(files.at_least);
    core::close_destination(files.sum);
}

}  // namespace tumbril::report
