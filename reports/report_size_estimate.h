// The size of the report that the job in the model is about to write,
// estimated from its counts (NWAVE, NUMB, NSCAN, NITER, NLINE, NVAR) before
// the job starts, so that a report of hundreds of megabytes is announced
// rather than discovered.
#pragma once

namespace reports {

constexpr double kLargeReportBytes = 100e6;

// Roughly the bytes of the report of `job` on the model as loaded; 0 for
// no job.
double estimated_report_bytes(int job);

// One line on standard error when the estimate exceeds kLargeReportBytes.
void warn_if_report_is_large(int job);

}  // namespace reports
