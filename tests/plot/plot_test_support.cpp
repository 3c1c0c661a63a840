/*
 * Runs lens-run and lens-plot on a scratch folder and reads back the files they leave, so that the
 * tests can compare pictures with reports. A test first fills the folder, either by computing a
 * report from an example or by copying a stored one, and may then edit that report. Only after
 * this does it run lens-plot and read the SVG files. The steps share nothing but the folder, in
 * which the report is OUT_M.xls, so their order matters. The remaining helpers turn SVG attributes
 * into numbers.
 */
#include "plot/plot_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace plot_test {

namespace fs = std::filesystem;
using namespace test_support;

int prepare_example(const std::string& name, const ScratchDir& dir) {
  const fs::path source = fs::path(LENS_SOURCE_DIR) / "examples" / name;
  for (const char* file : {"IN_FM.txt", "IN_FM2.txt"}) {
    // An absent file is skipped without a failure here, so callers have to check the returned
    // status.
    if (fs::exists(source / file)) copy_file((source / file).string(), dir.file(file));
  }
  return run_lens_run(dir.path());
}

// Does not run lens-run: the stored report is what gets drawn.
void copy_reference_case(const std::string& name, const ScratchDir& dir) {
  const fs::path reference = fs::path(LENS_GOLDEN_DIR) / name;
  copy_file((reference / "IN_FM.txt").string(), dir.file("IN_FM.txt"));
  copy_file((reference / "expected_OUT_M.xls").string(), dir.file("OUT_M.xls"));
}

// The quotes keep a path with blanks together as one argument.
PlotRun run_lens_plot(const std::string& dir) { return run_lens_plot_with("\"" + dir + "\"", dir); }

PlotRun run_lens_plot_with(const std::string& arguments, const std::string& scratch) {
  // The name is appended to the folder's path: "/tmp/a" gives "/tmp/a.plot-out", next to the
  // folder and not among the pictures. This needs a path without a trailing slash.
  const std::string out_path = scratch + ".plot-out";
  const std::string err_path = scratch + ".plot-err";
  PlotRun run;
  run.status = run_program(LENS_PLOT_PATH, arguments, out_path, err_path);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
#ifdef _WIN32
  // The console streams are in text mode on Windows: each "\n" arrives as CR LF.
  for (std::string* text : {&run.out, &run.err})
    text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
#endif
  remove_path(out_path);
  remove_path(err_path);
  return run;
}

XmlDocument read_svg(const std::string& path) {
  if (!file_exists(path)) {
    ADD_FAILURE() << path << " was not written";
    return {};
  }
  XmlDocument doc = parse_xml(read_file(path));
  if (!doc.ok()) {
    ADD_FAILURE() << path << " is not well formed: " << doc.error;
    return {};
  }
  // A wrong root is recorded as a failure, but the document is still returned for further checks.
  if (doc.root->name != "svg") ADD_FAILURE() << path << " has the root <" << doc.root->name << ">";
  return doc;
}

namespace {

// Names are matched exactly, including case. Attributes outside this set, such as the data- ones,
// are neither checked nor counted.
const std::set<std::string> kCoordinateAttributes = {"x",         "y",        "x1", "y1",      "x2",
                                                     "y2",        "cx",       "cy", "r",       "width",
                                                     "height",    "points",   "d",  "viewBox", "stroke-width",
                                                     "font-size", "transform"};

// Splits at blanks, commas and parentheses; every piece must be a finite
// number, except a path command letter or the name of a transform.
void scan_value(const std::string& name, const std::string& value, CoordinateScan& scan) {
  std::vector<std::string> tokens(1);
  for (const char c : value) {
    if (c == ' ' || c == ',' || c == '(' || c == ')' || c == '\n' || c == '\t') {
      // A new token opens only after a non-empty one, so a run of separators counts as one.
      // "translate(10, 20)" gives translate, 10, 20 and a last empty token, which is skipped
      // below; two numbers are counted.
      if (!tokens.back().empty()) tokens.emplace_back();
    } else {
      tokens.back() += c;
    }
  }
  for (const std::string& token : tokens) {
    if (token.empty()) continue;
    // A command letter must stand apart from its number: "M 10 20" counts two numbers, while "M10
    // 20" is reported as bad.
    if (token.size() == 1 && std::string("MLHVCSQTAZmlhvcsqtaz").find(token) != std::string::npos) continue;
    if (token == "rotate" || token == "translate" || token == "scale") continue;
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    // Both tests are needed: strtod stops early at "12px", but it reads "nan" and "inf" to the end
    // as valid numbers.
    if (end != token.c_str() + token.size() || !std::isfinite(v)) {
      // Keeps the whole attribute for the message, once for each bad token in it.
      scan.bad.push_back(name + "=\"" + value + "\"");
    } else {
      ++scan.numbers;
    }
  }
}

// Visits the element itself and then everything below it.
void scan_element(const XmlElement& element, CoordinateScan& scan) {
  for (const auto& [name, value] : element.attributes) {
    if (kCoordinateAttributes.count(name) != 0) scan_value(name, value, scan);
  }
  for (const auto& child : element.children) scan_element(*child, scan);
}

}  // namespace

CoordinateScan scan_coordinates(const XmlElement& root) {
  CoordinateScan scan;
  scan_element(root, scan);
  return scan;
}

std::vector<std::pair<double, double>> polyline_points(const XmlElement& polyline) {
  std::vector<std::pair<double, double>> points;
  const std::string* text = polyline.attribute("points");
  if (text == nullptr) return points;
  std::size_t pos = 0;
  while (pos < text->size()) {
    const std::size_t end = text->find(' ', pos);
    const std::string pair = text->substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    const std::size_t comma = pair.find(',');
    // Pieces without a comma are passed over, so doubled or trailing blanks do no harm. Text that
    // is not a number makes stod throw.
    if (comma != std::string::npos)
      points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return points;
}

std::pair<double, double> number_pair(const XmlElement& element, const std::string& attribute) {
  const std::string* text = element.attribute(attribute);
  if (text == nullptr) {
    ADD_FAILURE() << "no attribute " << attribute;
    // Two different numbers, so that a caller dividing by their difference, as the fan tests do,
    // does not divide by zero after the failure.
    return {0.0, 1.0};
  }
  const std::size_t space = text->find(' ');
  // Expects one blank between the numbers: "-1 1" splits into "-1" and "1".
  return {std::stod(text->substr(0, space)), std::stod(text->substr(space + 1))};
}

std::vector<std::string> report_lines_of(const std::string& dir) { return report_lines(read_file(dir + "/OUT_M.xls")); }

void edit_report(const std::string& dir, const std::function<std::string(int, const std::string&)>& edit) {
  const std::vector<std::string> lines = report_lines_of(dir);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += edit(static_cast<int>(i) + 1, lines[i]) + "\r\n";
  write_file(dir + "/OUT_M.xls", out);
}

}  // namespace plot_test
