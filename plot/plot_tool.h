// lens-plot's work: read the report "OUT_M.xls" (and the prescription
// "IN_FM.txt" beside it) in a folder, tell which job wrote it, and write that
// job's SVG pictures beside it:
//   job 1        layout.svg and spots.svg; with field rows in the prescription
//                also field-spots.svg, field-layout-yz.svg and/or
//                field-layout-xz.svg (the sections the fields lie in) and
//                field-curves.svg (plot/draw/field_pictures.h)
//   job 4        fans.svg
//   jobs 2 3 5 6 merit.svg
// Nothing is written unless every picture of the job could be drawn: a
// missing, empty or foreign report, one whose layout is broken, one with
// nothing to draw (an optimisation report without rows) and a report that
// does not belong to the prescription beside it (plot/read/prescription_check.h
// says what each job's report is compared in) are refused. Job 1 needs the
// prescription; the other jobs are compared with it when it is there. For
// job 1 the spot rays that failed are traced again and counted per surface
// and reason, for one line each on standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plot {

struct PlotOutcome {
  int status = 0;                    // 0 pictures written; 1 nothing written
  std::vector<std::string> written;  // file names, in the folder
  std::string problem;               // why nothing was written
  // For job 1: per wavelength, how many spot rays failed on which surface
  // and why (reports/spot_failures.h); none when every ray reached the image.
  std::vector<std::string> notes;
};

// Works in the current folder. Reads the files, draws, writes.
PlotOutcome plot_current_directory();

// The pictures of one report, as (file name, SVG text), drawn from the report's
// bytes and the prescription in the working folder. Throws ReportError or
// std::runtime_error when the report cannot be drawn, or does not belong to
// the prescription beside it.
std::vector<std::pair<std::string, std::string>> draw_report_pictures(const std::string& report_bytes);

}  // namespace plot
