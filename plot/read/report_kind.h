// Which job wrote a report, told from its first line.
#pragma once

#include <string>
#include <vector>

namespace plot {

enum class ReportKind {
  Empty,                  // no bytes, or only line ends
  Foreign,                // a first line that no job writes
  RayTrace,               // job 1
  CurvatureOptimisation,  // job 2
  SpacingOptimisation,    // job 3
  AberrationFans,         // job 4
  OneSpacingSearch,       // job 5
  TwoSpacingSearch,       // job 6
};

// The job number 1..6 of a report kind; 0 for Empty and Foreign.
int job_number(ReportKind kind);

// Job 1 begins with "波長<integer>（中心光束の軌跡）", job 4 with
// "波長<%E number>(nm)", jobs 2, 3, 5 and 6 with their fixed headings.
ReportKind identify_report(const std::vector<std::string>& lines);

// The wavelength number w of a job-1 heading "波長<w><suffix>"; false when
// the line is not that heading.
bool ray_trace_heading_number(const std::string& line, const char* suffix, int& number);

// The wavelength of a job-4 heading "波長<%E>(nm)"; false when the line is not one.
bool fan_heading_wavelength(const std::string& line, double& wavelength_nm);

}  // namespace plot
