// What the picture tests share: a bundled example run in a scratch folder,
// lens-plot run on a folder, SVG files read and checked, report lines read.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plot/xml_document.h"
#include "support/test_support.h"

namespace plot_test {

// Copies examples/<name>/IN_FM.txt (and IN_FM2.txt where present) into `dir`
// and runs lens-run there; returns lens-run's exit status.
int prepare_example(const std::string& name, const test_support::ScratchDir& dir);

// Copies tests/reference/<name>/IN_FM.txt and its expected report, as
// "OUT_M.xls", into `dir`.
void copy_reference_case(const std::string& name, const test_support::ScratchDir& dir);

struct PlotRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs lens-plot on `dir`, capturing both output streams.
PlotRun run_lens_plot(const std::string& dir);
// Runs lens-plot with `arguments` as given (already quoted), output captured
// in files beside `scratch`.
PlotRun run_lens_plot_with(const std::string& arguments, const std::string& scratch);

// Reads and parses one SVG file; fails the calling test (ADD_FAILURE) when
// the file is missing or not well formed, and then returns a null root.
XmlDocument read_svg(const std::string& path);

// Every coordinate-like attribute in the document (x, y, cx, r, width,
// points, d, transform, viewBox, ...) as numbers; "bad" collects the ones
// that are not finite numbers.
struct CoordinateScan {
  int numbers = 0;
  std::vector<std::string> bad;
};
CoordinateScan scan_coordinates(const XmlElement& root);

// The (x, y) pairs of a polyline's points attribute.
std::vector<std::pair<double, double>> polyline_points(const XmlElement& polyline);

// Two numbers from an attribute such as data-t-domain="-1 1".
std::pair<double, double> number_pair(const XmlElement& element, const std::string& attribute);

// The report's lines, its line ends removed.
std::vector<std::string> report_lines_of(const std::string& dir);

// Rewrites the report in `dir` line by line with `edit(line number from 1, line)`.
void edit_report(const std::string& dir, const std::function<std::string(int, const std::string&)>& edit);

}  // namespace plot_test
