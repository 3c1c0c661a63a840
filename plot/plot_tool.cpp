#include "plot/plot_tool.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "input/prescription_loader.h"
#include "plot/fan_picture.h"
#include "plot/fan_report.h"
#include "plot/layout_picture.h"
#include "plot/lens_sketch.h"
#include "plot/merit_picture.h"
#include "plot/merit_report.h"
#include "plot/ray_trace_report.h"
#include "plot/report_reader.h"
#include "plot/spot_picture.h"

namespace plot {

namespace {

bool read_whole_file(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return false;
  bytes = content.str();
  return true;
}

const char* const kStale = "; the report was not written from the prescription beside it (run the job again)";

void check_job(const LensSketch& lens, int job) {
  if (lens.job != job) {
    throw std::runtime_error("\"IN_FM.txt\" names job " + std::to_string(lens.job) + " but \"OUT_M.xls\" was written by job " +
                             std::to_string(job) + kStale);
  }
}

// The job-1 report must come from the prescription beside it: the same job,
// surfaces, wavelengths and curvatures.
void check_matches(const LensSketch& lens, const RayTraceReport& report) {
  const std::string stale = kStale;
  check_job(lens, 1);
  if (static_cast<int>(lens.surfaces.size()) != report.surface_count()) {
    throw std::runtime_error("\"IN_FM.txt\" has " + std::to_string(lens.surfaces.size()) +
                             " surfaces but the ray tables of \"OUT_M.xls\" have " +
                             std::to_string(report.surface_count()) + " rows" + stale);
  }
  if (lens.wavelengths_nm.size() != report.wavelengths.size()) {
    throw std::runtime_error("\"IN_FM.txt\" has " + std::to_string(lens.wavelengths_nm.size()) +
                             " wavelengths but \"OUT_M.xls\" has " + std::to_string(report.wavelengths.size()) + stale);
  }
  for (const RayTableRow& row : report.wavelengths.front().rays.front()) {
    const double expected = lens.surfaces[static_cast<std::size_t>(row.surface)].curvature;
    if (std::isfinite(expected) && std::isfinite(row.curvature) &&
        std::fabs(expected - row.curvature) > 5.1e-7 + 1e-12 * std::fabs(expected)) {
      throw std::runtime_error("surface " + std::to_string(row.surface) + " has another curvature in \"IN_FM.txt\"" +
                               " than in \"OUT_M.xls\"" + stale);
    }
  }
}

// The job-4 report: the same job and wavelengths as the prescription.
void check_matches(const LensSketch& lens, const FanReport& report) {
  check_job(lens, 4);
  if (lens.wavelengths_nm.size() != report.wavelengths.size()) {
    throw std::runtime_error("\"IN_FM.txt\" has " + std::to_string(lens.wavelengths_nm.size()) +
                             " wavelengths but \"OUT_M.xls\" has " + std::to_string(report.wavelengths.size()) + kStale);
  }
  for (std::size_t w = 0; w < report.wavelengths.size(); ++w) {
    const double expected = lens.wavelengths_nm[w];
    const double printed = report.wavelengths[w].wavelength_nm;
    if (std::isfinite(expected) && std::isfinite(printed) && std::fabs(expected - printed) > 1e-6 * std::fabs(expected)) {
      throw std::runtime_error("wavelength " + std::to_string(w + 1) + " differs between \"IN_FM.txt\" and \"OUT_M.xls\"" +
                               kStale);
    }
  }
}

bool prescription_present() {
  std::ifstream in(input::kPrescriptionFile, std::ios::binary);
  return static_cast<bool>(in);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> draw_report_pictures(const std::string& report_bytes) {
  const std::vector<std::string> lines = split_report_lines(report_bytes);
  const ReportKind kind = identify_report(lines);
  switch (kind) {
    case ReportKind::Empty:
      throw std::runtime_error(
          "\"OUT_M.xls\" is empty: the job wrote nothing (no wavelength, or no image surface), so there is nothing "
          "to draw");
    case ReportKind::Foreign:
      throw std::runtime_error(
          "\"OUT_M.xls\" does not begin with the heading of any of the jobs 1 to 6; it is not a report of this "
          "engine");
    case ReportKind::RayTrace: {
      const RayTraceReport report = parse_ray_trace_report(lines);
      LensSketch lens;
      std::string problem;
      if (!load_lens_sketch(lens, problem)) throw std::runtime_error(problem + ", which the layout of job 1 needs");
      check_matches(lens, report);
      return {{"layout.svg", draw_layout(lens, report)}, {"spots.svg", draw_spots(report, lens.wavelengths_nm)}};
    }
    case ReportKind::AberrationFans: {
      const FanReport report = parse_fan_report(lines);
      // The fans need nothing of the prescription, but where it is beside
      // them it tells a report cut short or left from an earlier run.
      LensSketch lens;
      std::string problem;
      if (prescription_present() && load_lens_sketch(lens, problem)) check_matches(lens, report);
      return {{"fans.svg", draw_fans(report)}};
    }
    default: {
      const MeritReport report = parse_merit_report(lines, job_number(kind));
      if (report.rows.empty()) {
        throw std::runtime_error("\"OUT_M.xls\" of job " + std::to_string(report.job) +
                                 " has its column header but no row (no iteration or search cycle ran), so there "
                                 "is nothing to draw");
      }
      return {{"merit.svg", draw_merit(report)}};
    }
  }
}

PlotOutcome plot_current_directory() {
  PlotOutcome outcome;
  std::string bytes;
  if (!read_whole_file(kReportFile, bytes)) {
    outcome.status = 1;
    outcome.problem = std::string("cannot read the report \"") + kReportFile + "\"; run the job first";
    return outcome;
  }
  std::vector<std::pair<std::string, std::string>> pictures;
  try {
    pictures = draw_report_pictures(bytes);
  } catch (const ReportError& e) {
    outcome.status = 1;
    outcome.problem = std::string("\"") + kReportFile + "\" " + e.what() + "; no picture written";
    return outcome;
  } catch (const std::exception& e) {
    outcome.status = 1;
    outcome.problem = std::string(e.what()) + "; no picture written";
    return outcome;
  }
  for (const auto& [name, svg] : pictures) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
    out.close();
    if (!out) {
      outcome.status = 1;
      outcome.problem = "cannot write \"" + name + "\"";
      return outcome;
    }
    outcome.written.push_back(name);
  }
  return outcome;
}

}  // namespace plot
