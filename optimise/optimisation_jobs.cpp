#include "optimise/optimisation_jobs.h"

#include "input/settings_loader.h"
#include "optics/optical_model.h"
#include "optimise/design_variables.h"
#include "optimise/gauss_newton_step.h"
#include "platform/job_interruption.h"
#include "reports/report_headings.h"

namespace optimise {

using optics::model;
using reports::NumberFormat;

namespace {

struct IterationJob {
  const char* heading;
  double* model_array;
  const char* label_prefix;
  void (*step)(const double* WORK);
  NumberFormat value_format;
};

void run_iterations(const IterationJob& job) {
  input::load_settings();
  report_links_outside_system();
  reports::Report report;
  report.create();
  report.text(job.heading).line_end();

  optics::compute_vertex_positions();
  double WORK[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) WORK[k] = job.model_array[k];

  report.text("No\tE\tXa\tXs\tYa\tYs\t");
  write_variable_labels(report, job.label_prefix);
  report.line_end();

  for (long long a = 1; a <= model.NITER; ++a) {
    if (platform::job_stop_requested()) break;  // the report is then dropped
    job.step(WORK);
    report.integer(static_cast<int>(a)).tab();
    write_step_statistics(report);
    write_variable_values(report, WORK, job.value_format);
    apply_step(WORK);
    report.line_end();
  }
  report.close();
}

}  // namespace

void write_variable_labels(reports::Report& report, const char* prefix) {
  for (int i = 0; i < model.NVAR; ++i) report.text(prefix).text("(").integer(i).text(")\t");
}

void write_step_statistics(reports::Report& report) {
  const double statistics[5] = {model.E, model.Xa, model.Xs, model.Ya, model.Ys};
  for (double value : statistics) report.number(NumberFormat::Exponent, value).tab();
}

void run_curvature_job() {
  run_iterations(IterationJob{reports::kCurvatureJobHeading, model.CURV, "1/R", gauss_newton_curvature_step,
                              NumberFormat::General});
}

void run_spacing_job() {
  run_iterations(IterationJob{reports::kSpacingJobHeading, model.D, "D", gauss_newton_spacing_step,
                              NumberFormat::Exponent});
}

}  // namespace optimise
