// For the tests and benchmarks only: the data row through the row layout, the plain path
// whose bytes format_result_row must give.
#ifndef TUMBRIL_REPORT_RESULT_ROW_SEAM_H
#define TUMBRIL_REPORT_RESULT_ROW_SEAM_H

#include <cstdint>
#include <string>

namespace tumbril::report {

// The row of format_result_row through the row layout, appended to `out`.
void render_result_row(std::string& out, int32_t value, int32_t count, double probability,
                       double smallest);

}  // namespace tumbril::report

#endif
