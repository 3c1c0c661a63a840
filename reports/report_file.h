// The report "OUT_M.xls": tab-separated Shift_JIS text with CR LF line ends,
// created anew by every job and closed at its end.
//
// A report is whole or absent: it is written beside its name and replaces
// the previous report only when the job has written all of it. A report that
// cannot be created or written is refused with one line on standard error;
// the job still runs, everything it would write is dropped, and the previous
// report stays. A job stopped from outside (platform/job_interruption.h)
// leaves the previous report too.
#pragma once

#include <string>

#include "platform/replacing_file.h"
#include "reports/number_format.h"

namespace reports {

constexpr const char* kReportFile = "OUT_M.xls";

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report();

  // Starts a new report.
  void create();
  // Puts the report in place of the previous one, unless the job was stopped
  // or a write failed. A second close does nothing.
  void close();

  // A literal piece; every "\n" in it ends a line with CR LF.
  Report& text(const char* literal);
  Report& number(NumberFormat format, double value);
  Report& integer(int value);
  // Text already in file form (CR LF line ends), appended as it is.
  Report& file_text(const std::string& bytes);
  Report& tab() { return text("\t"); }
  Report& line_end() { return text("\n"); }

 private:
  void flush();
  bool writing() const { return file_.is_open() && !write_failed_; }

  platform::ReplacingFile file_;
  bool write_failed_ = false;
  std::string pending_;
};

// How many reports this process has put in place, for a caller that must
// tell whether a job left one.
long long reports_written();

}  // namespace reports
