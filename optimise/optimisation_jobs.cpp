/*
 * Runs the curvature and spacing jobs through one shared loop, with an IterationJob supplying what
 * differs between them. Each pass evaluates a step at WORK, writes the row and only then updates
 * WORK, so the merit and the variables in a row belong to the same point.
 */
#include "optimise/optimisation_jobs.h"

#include "optics/optical_model.h"
#include "optimise/design_variables.h"
#include "optimise/gauss_newton_step.h"
#include "optimise/optimisation_report.h"
#include "platform/job_interruption.h"
#include "reports/report_columns.h"
#include "reports/report_headings.h"

namespace optimise {

using optics::model;
using reports::NumberFormat;

namespace {

// The step must optimise the same array that model_array points to, since WORK is filled from that
// array once and the step then writes it from WORK.
struct IterationJob {
  const char* heading;
  double* model_array;
  const char* label_prefix;
  void (*step)(const double* WORK);
  NumberFormat value_format;
};

void run_iterations(const IterationJob& job) {
  report_links_outside_system();
  reports::Report report;
  report.create();
  write_column_header(report, job.heading, 0, job.label_prefix);

  // The curvature step never recomputes ZV, so it must match D before the first pass.
  optics::compute_vertex_positions();
  double WORK[optics::kSurfaceCapacity] = {};
  for (int k = 0; k < model.NUMB; ++k) WORK[k] = job.model_array[k];

  // With NITER = 0 the report holds only its heading and column header.
  for (long long a = 1; a <= model.NITER; ++a) {  // wide: NITER may be the largest int
    if (platform::job_stop_requested()) break;    // the report is then dropped
    job.step(WORK);
    write_iteration_fields(report, static_cast<int>(a), WORK, job.value_format);
    apply_step(WORK);
    report.line_end();
  }
  report.close();
}

}  // namespace

void run_curvature_job() {
  run_iterations(IterationJob{reports::kCurvatureJobHeading, model.CURV, reports::kCurvatureVariablePrefix,
                              gauss_newton_curvature_step, NumberFormat::General});
}

void run_spacing_job() {
  run_iterations(IterationJob{reports::kSpacingJobHeading, model.D, reports::kSpacingVariablePrefix,
                              gauss_newton_spacing_step, NumberFormat::Exponent});
}

}  // namespace optimise
