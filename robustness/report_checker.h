// What a report must look like for the sheets that were loaded: the lines
// of its blocks, the cells of every line and the form of every number, and
// the lines the engine must print on standard error for what it corrected
// or refused.
#pragma once

#include <string>
#include <vector>

#include "robustness/sheet_reading.h"

namespace robustness {

// The folder as the run found it, besides the two sheets.
struct FolderState {
  bool prescription_present = true;  // false: "IN_FM.txt" missing or a directory
  bool settings_present = true;
  bool report_is_directory = false;  // "OUT_M.xls" is a directory and cannot be created
};

struct Expectation {
  enum class Report { None, Empty, Lines, Unwritable } report = Report::None;
  int job = 0;
  long long lines = 0;  // for Report::Lines
  // Words that must appear on standard error, one per correction or refusal.
  std::vector<std::string> stderr_words;
};

// Builds the expectation for a folder holding these sheet bytes.
Expectation expect_report(const std::string& prescription_bytes, const std::string& settings_bytes,
                          const FolderState& folder);

// Checks the report bytes ("OUT_M.xls") against the expectation for the
// sheets; returns "" when they agree, otherwise what is wrong, naming the
// line and the cell.
std::string check_report(const std::string& prescription_bytes, const std::string& settings_bytes,
                         const FolderState& folder, const std::string& report_bytes);

// Checks standard error: every line comes from the engine, each expected
// word is there, and nothing is printed when nothing was corrected.
std::string check_stderr(const Expectation& expectation, const std::string& stderr_bytes);

// The number forms of the report, with not-a-number and the infinities
// written the same on every platform.
std::string format_fixed(double value);     // "%f", nan / inf / -inf
std::string format_exponent(double value);  // "%E", NAN / INF / -INF
std::string format_general(double value);   // "%G", NAN / INF / -INF

// Spot rays of job 1 for a scan half-count: integer pairs in the disc.
long long spot_ray_count(int nscan);

// Rough work of one run, in surface crossings, to keep the run short.
double estimated_work(const Prescription& p, const Settings& s);

}  // namespace robustness
