#include "plot/plot_tool.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "input/field_rows.h"
#include "input/prescription_loader.h"
#include "optics/optical_model.h"
#include "optics/ray_trace.h"
#include "paraxial/field_geometry.h"
#include "plot/draw/field_pictures.h"
#include "plot/read/field_bundles.h"
#include "platform/file_access.h"
#include "platform/replacing_file.h"
#include "plot/draw/fan_picture.h"
#include "plot/draw/layout_picture.h"
#include "plot/draw/merit_picture.h"
#include "plot/draw/picture_numbers.h"
#include "plot/draw/spot_picture.h"
#include "plot/read/fan_report.h"
#include "plot/read/lens_sketch.h"
#include "plot/read/merit_report.h"
#include "plot/read/prescription_check.h"
#include "plot/read/ray_trace_report.h"
#include "plot/read/report_kind.h"
#include "plot/read/report_text.h"
#include "reports/report_file.h"
#include "reports/spot_failures.h"

namespace plot {

namespace {

using Pictures = std::vector<std::pair<std::string, std::string>>;

const std::string kReport = std::string("\"") + reports::kReportFile + "\"";

// Points of the field curves, from the axis to the largest field.
constexpr int kFieldCurveSteps = 20;

// The whole file; false with `reason` (the system's) when it cannot be read.
bool read_whole_file(const char* name, std::string& bytes, std::string& reason) {
  const char* why = nullptr;
  std::FILE* file = platform::open_for_reading(name, &why);
  if (file == nullptr) {
    reason = why != nullptr ? why : std::strerror(errno);
    return false;
  }
  unsigned char buffer[65536];
  bool failed = false;
  for (;;) {
    errno = 0;
    const std::size_t count = platform::read_bytes(file, buffer, sizeof buffer, failed);
    bytes.append(reinterpret_cast<const char*>(buffer), count);
    if (failed || count < sizeof buffer) break;
  }
  if (failed) reason = errno != 0 ? std::strerror(errno) : "read error";
  platform::close_file(file);
  return !failed;
}

// False with `reason` when the temporary of `name` cannot be created or
// written whole. Committed later, it replaces its old file by one rename, so
// a picture is whole or absent and a link in its place is replaced, not
// followed.
bool stage_file(platform::ReplacingFile& file, const std::string& name, const std::string& bytes, std::string& reason) {
  if (file.open(name.c_str()) && file.write(bytes.data(), bytes.size())) return true;
  reason = file.reason();
  return false;
}

// The prescription beside the report, when it is there and can be read.
bool optional_lens(LensSketch& lens) {
  std::string problem;
  return load_lens_sketch(lens, problem);
}

// The lines about failed spot rays of the last job-1 report drawn.
std::vector<std::string> failure_notes;

// With field rows in the prescription (now in the engine's model): every
// field's spots, the layout in the fields' section, the field curves.
void add_field_pictures(const LensSketch& lens, Pictures& pictures) {
  static input::FieldSet fields;  // static: large for the stack
  input::read_fields(input::kPrescriptionFile, fields);
  if (fields.count < 2) return;
  const FieldBundles bundles = trace_field_bundles(fields);
  pictures.push_back({"field-spots.svg", draw_field_spots(bundles, lens.wavelengths_nm)});
  for (std::size_t s = 0; s < bundles.sections.size(); ++s) {
    const char* name = bundles.sections[s] == Section::YZ ? "field-layout-yz.svg" : "field-layout-xz.svg";
    pictures.push_back({name, draw_field_layout(lens, bundles, s)});
  }
  const paraxial::FieldGeometry geometry = paraxial::field_geometry(fields, optics::model.SCANMODE);
  const double pupil_radius = geometry.object_at_infinity ? optics::model.SCANX : std::tan(optics::model.SCANU);
  std::vector<std::vector<paraxial::FieldCurvePoint>> curves;
  optics::compute_vertex_positions();
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    optics::load_wavelength(w);
    curves.emplace_back();
    for (int i = 0; i <= kFieldCurveSteps; ++i) {
      const double fraction = static_cast<double>(i) / kFieldCurveSteps;
      curves.back().push_back(paraxial::field_curve_point(optics::model_surfaces(), geometry, pupil_radius, fraction));
    }
  }
  pictures.push_back({"field-curves.svg", draw_field_curves(curves, lens.wavelengths_nm, geometry.object_at_infinity)});
}

Pictures ray_trace_pictures(const std::vector<std::string>& lines) {
  const RayTraceReport report = parse_ray_trace_report(lines);
  LensSketch lens;
  std::string problem;
  if (!load_lens_sketch(lens, problem)) throw std::runtime_error(problem + ", which the layout of job 1 needs");
  check_report_matches(lens, report);
  failure_notes.clear();
  for (int w = 0; w < optics::model.NWAVE; ++w) {
    optics::TraceFailureCounts counts;
    if (!reports::count_spot_failures(w, counts)) break;
    const std::string text = reports::spot_failure_text(counts, optics::model.NUMB);
    if (!text.empty()) failure_notes.push_back(format_number("%.1f nm: ", optics::model.WAVE[w]) + text);
  }
  Pictures pictures{{"layout.svg", draw_layout(lens, report)}, {"spots.svg", draw_spots(report, lens.wavelengths_nm)}};
  add_field_pictures(lens, pictures);
  return pictures;
}

Pictures fan_pictures(const std::vector<std::string>& lines) {
  const FanReport report = parse_fan_report(lines);
  // The fans need nothing of the prescription, but where it is beside them
  // it tells a report cut short or left from an earlier run.
  LensSketch lens;
  if (optional_lens(lens)) check_report_matches(lens, report);
  return {{"fans.svg", draw_fans(report)}};
}

Pictures merit_pictures(const std::vector<std::string>& lines, int job) {
  const MeritReport report = parse_merit_report(lines, job);
  if (report.rows.empty()) {
    throw std::runtime_error(kReport + " of job " + std::to_string(job) +
                             " has its column header but no row (no iteration or search cycle ran), so there is "
                             "nothing to draw");
  }
  LensSketch lens;
  const bool beside = optional_lens(lens);
  if (beside) check_report_matches(lens, report);
  return {{"merit.svg", draw_merit(report, merit_titles(report, beside ? &lens : nullptr))}};
}

}  // namespace

Pictures draw_report_pictures(const std::string& report_bytes) {
  const std::vector<std::string> lines = split_report_lines(report_bytes);
  const ReportKind kind = identify_report(lines);
  switch (kind) {
    case ReportKind::Empty:
      throw std::runtime_error(kReport +
                               " is empty: the job wrote nothing (no wavelength, or no image surface), so there is "
                               "nothing to draw");
    case ReportKind::Foreign:
      throw std::runtime_error(kReport +
                               " does not begin with the heading of any of the jobs 1 to 6; it is not a "
                               "report of this engine");
    case ReportKind::RayTrace: return ray_trace_pictures(lines);
    case ReportKind::AberrationFans: return fan_pictures(lines);
    default: return merit_pictures(lines, job_number(kind));
  }
}

PlotOutcome plot_current_directory() {
  PlotOutcome outcome;
  outcome.status = 1;
  std::string bytes;
  std::string reason;
  if (!read_whole_file(reports::kReportFile, bytes, reason)) {
    outcome.problem = "cannot read the report " + kReport + ": " + reason + "; run the job first";
    return outcome;
  }
  Pictures pictures;
  failure_notes.clear();
  try {
    pictures = draw_report_pictures(bytes);
  } catch (const ReportError& e) {
    outcome.problem = kReport + " " + e.what() + "; no picture written";
    return outcome;
  } catch (const std::exception& e) {
    outcome.problem = std::string(e.what()) + "; no picture written";
    return outcome;
  }
  // Every picture is staged before the first replaces its old file: one that
  // cannot be written (a folder in its place, a full disk) leaves all of the
  // job's old pictures as they were, never a new layout beside old spots.
  std::vector<std::unique_ptr<platform::ReplacingFile>> files;
  for (const auto& [name, svg] : pictures) {
    files.push_back(std::make_unique<platform::ReplacingFile>());
    if (!stage_file(*files.back(), name, svg, reason)) {
      outcome.problem = "cannot write \"" + name + "\": " + reason;
      return outcome;
    }
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!files[i]->commit()) {
      outcome.problem = "cannot write \"" + pictures[i].first + "\": " + files[i]->reason();
      return outcome;
    }
    outcome.written.push_back(pictures[i].first);
  }
  outcome.notes = failure_notes;
  outcome.status = 0;
  return outcome;
}

}  // namespace plot
