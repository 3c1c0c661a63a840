// lens-plot's work: read the report "OUT_M.xls" (and, for job 1, the
// prescription "IN_FM.txt") in a folder, tell which job wrote it, and write
// that job's SVG pictures beside it:
//   job 1        layout.svg and spots.svg
//   job 4        fans.svg
//   jobs 2 3 5 6 merit.svg
// Nothing is written unless every picture of the job could be drawn: a
// missing, empty or foreign report, one whose layout is broken, one with
// nothing to draw (an optimisation report without rows) and a job-1 or job-4
// report that does not belong to the prescription beside it are refused.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plot {

constexpr const char* kReportFile = "OUT_M.xls";

struct PlotOutcome {
  int status = 0;                   // 0 pictures written; 1 nothing written
  std::vector<std::string> written; // file names, in the folder
  std::string problem;              // why nothing was written
};

// Works in the current directory. Reads the files, draws, writes.
PlotOutcome plot_current_directory();

// The pictures of one report, as (file name, SVG text), drawn from the report's
// bytes; for jobs 1 and 4 the prescription in the working directory is read
// too (job 1 needs it; for job 4 it is only compared when present). Throws
// ReportError or std::runtime_error when the report cannot be drawn, or does
// not belong to the prescription beside it.
std::vector<std::pair<std::string, std::string>> draw_report_pictures(const std::string& report_bytes);

}  // namespace plot
