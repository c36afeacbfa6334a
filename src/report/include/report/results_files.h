// The two results files: results.txt (by face value k, the throws whose highest die is k or
// more) and sum_results.txt (by sum), each a header line and one row per value, with counts,
// percentages and bars of "x".
#ifndef TUMBRIL_REPORT_RESULTS_FILES_H
#define TUMBRIL_REPORT_RESULTS_FILES_H

#include "core/destination.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/tables.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct ResultsFiles {
    Destination at_least;  // results.txt, unit 20
    Destination sum;       // sum_results.txt, unit 30
};

// Creates or replaces results.txt, then sum_results.txt, each with its header line, and hands
// both to the failure path. Failures 9, 29, 30, 42, 43 on creation, 38 on a write.
void open_results_files(ResultsFiles& files);
// All rows of sum_results.txt, then all rows of results.txt; each bar is scaled by its
// table's smallest probability above zero.
void write_results(ResultsFiles& files, const RunSettings& settings, const Tallies& tallies,
                   const EngineResult& found);
// Writes out both files and closes them (normal end); 38 on a lost write.
void close_results_files(ResultsFiles& files);

// ---- Rows ----------------------------------------------------------------------------------

// Rounded 3 x p / m, with p the row's probability and m the table's smallest positive one;
// at most the 2000 "x" a row can hold.
int32_t bar_length(double probability, double smallest);
// The bytes of a data row with its line end, at most result_row_capacity of them.
constexpr size_t result_row_capacity = 84 + 2000 + 2;
// One data row (value, count, percentage, "%", bar) with its line end, formatted straight
// into `out`; returns its length.
size_t format_result_row(char* out, int32_t value, int32_t count, double probability,
                         double smallest);
// The same row through the row layout, appended to `text`: the plain path the direct one is
// tested against.
void render_result_row(std::string& text, int32_t value, int32_t count, double probability,
                       double smallest);

#endif
