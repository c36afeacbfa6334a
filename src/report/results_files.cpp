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
    case EACCES:
    case EPERM:
    case EROFS: return core::Failure::access_denied;
    case ENOENT:
    case ENOTDIR: return core::Failure::file_not_found;
    case ENXIO:
    case ENODEV: return core::Failure::no_such_device;
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return core::Failure::bad_file_name;
    default: return core::Failure::open_failure;
    }
}

core::Destination create_file(int unit, const char* name) {
    std::string path = full_path(name);
    for (;;) {
        // A FIFO in the file's place blocks here; an interrupt still ends the run.
        int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) return core::Destination::results_file(fd, unit, std::move(path));
        if (errno != EINTR) core::fail_on_unit(open_failure_of(errno), unit, path);
        core::check_interrupt();
    }
}

void write_header(core::Destination& file, std::string_view first_heading) {
    const text::FieldValue values[] = {
        text::text_value(first_heading), text::text_value("Casi ottenuti"),
        text::text_value("Probabilit\xE0"), text::text_value("Punteggio")};
    text::render_line(file, text::header_layout, values, false);
    // Written at once: the file holds its header while the trials run.
    file.flush();
}

void write_rows(core::Destination& file, int32_t first_value, std::span<const int32_t> counts,
                std::span<const double> probabilities, double smallest) {
    for (size_t i = 0; i < counts.size(); ++i) {
        char* row = file.reserve(result_row_capacity);
        file.commit(format_result_row(row, first_value + static_cast<int32_t>(i), counts[i],
                                      probabilities[i], smallest));
    }
}

// The first file holds its header before the second is created, so that a failure to create
// sum_results.txt leaves results.txt with its header.
core::Destination create_after_header(core::Destination& previous, std::string_view heading,
                                      int unit, const char* name) {
    write_header(previous, heading);
    return create_file(unit, name);
}

}  // namespace

ResultsFiles::ResultsFiles()
    : at_least_(create_file(20, "results.txt")),
      sum_(create_after_header(at_least_, "Maggiore o uguale di", 30, "sum_results.txt")) {
    write_header(sum_, "Somma");
}

void ResultsFiles::write(const engine::RunSettings& settings, const engine::EngineResult& found) {
    const engine::ResultTables& tables = found.tables;
    write_rows(sum_, settings.dice_count, tables.sum_counts, tables.sum_probabilities,
               found.smallest_sum_probability);
    // The sum table is complete on disk before the first at-least row exists, so that a write
    // failing in it leaves results.txt with its header alone.
    sum_.flush();
    write_rows(at_least_, 1, tables.at_least_counts, tables.at_least_probabilities,
               found.smallest_at_least_probability);
}

void ResultsFiles::close() {
    at_least_.close();
    sum_.close();
}

}  // namespace tumbril::report
