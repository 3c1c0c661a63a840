// The report "OUT_M.xls": tab-separated Shift_JIS text with CR LF line ends,
// created anew by every job and closed at its end.
//
// A report that cannot be created is refused with one line on standard error;
// the job still runs and everything it would write is dropped.
#pragma once

#include <cstdio>
#include <string>

#include "reports/number_format.h"

namespace reports {

constexpr const char* kReportFile = "OUT_M.xls";

class Report {
 public:
  Report() = default;
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;
  ~Report();

  // Creates (truncates) the report file.
  void create();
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

  std::FILE* file_ = nullptr;
  bool write_failed_ = false;
  std::string pending_;
};

}  // namespace reports
