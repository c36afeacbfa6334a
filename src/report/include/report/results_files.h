// The two results files: results.txt (by face value k, the throws whose highest die is k or
// more) and sum_results.txt (by sum), each a header line and one row per value, with counts,
// percentages and bars of "x".
#ifndef TUMBRIL_REPORT_RESULTS_FILES_H
#define TUMBRIL_REPORT_RESULTS_FILES_H

#include "core/destination.h"
#include "engine/engine.h"
#include "engine/settings.h"

namespace tumbril::report {

class ResultsFiles {
public:
    // Creates or replaces results.txt, then sum_results.txt, each with its header line, and
    // hands both to the failure path. Failures 9, 29, 30, 42, 43 on creation, 38 on a write.
    ResultsFiles();
    // All rows of sum_results.txt, then all rows of results.txt; each bar is scaled by its
    // table's smallest probability above zero.
    void write(const engine::RunSettings& settings, const engine::EngineResult& found);
    // Writes out both files and closes them (normal end); 38 on a lost write.
    void close();

private:
    core::Destination at_least_;  // results.txt, unit 20
    core::Destination sum_;       // sum_results.txt, unit 30
};

}  // namespace tumbril::report

#endif
