/*
 * Searches one or two spacings for the lowest merit while the curvatures are optimised again at
 * every trial. A cycle copies D into T, shifts the searched entries of T around their present
 * values, and collects the E that evaluate_spacing_merit leaves in the model for each sample. A
 * Newton step on those samples then changes D itself, which becomes the centre of the next cycle.
 * D must stay unchanged while a cycle samples, because each trial value is computed from it.
 */
#include "optimise/spacing_search_jobs.h"

#include "optics/optical_model.h"
#include "optimise/design_variables.h"
#include "optimise/gauss_newton_step.h"
#include "optimise/optimisation_report.h"
#include "platform/diagnostics.h"
#include "platform/job_interruption.h"
#include "reports/report_columns.h"
#include "reports/report_file.h"
#include "reports/report_headings.h"

namespace optimise {

using optics::model;

namespace {

// The bound is the table size and not NUMB, because the index is used directly on T and model.D.
bool names_a_spacing(int index) { return index >= 0 && index < optics::kSurfaceCapacity; }

// Heading and column header; false when a searched index lies outside the
// spacing table, in which case no cycle may run.
bool start_search_report(reports::Report& report, const char* heading, int searched) {
  report.create();
  write_column_header(report, heading, searched, reports::kCurvatureVariablePrefix);
  const int indices[2] = {model.DI1, model.DI2};
  for (int i = 0; i < searched; ++i) {
    if (!names_a_spacing(indices[i])) {
      platform::report_problem("DI%d = %d names no spacing (0..%d); no search cycle runs", i + 1, indices[i],
                               optics::kSurfaceCapacity - 1);
      return false;
    }
  }
  return true;
}

void fill_trial_spacings(double* T) {
  for (int k = 0; k < model.NUMB; ++k) T[k] = model.D[k];
}

}  // namespace

void evaluate_spacing_merit(double* WORK, const double* T, LastInnerStep last) {
  // The curvature steps leave ZV alone, so the positions set here hold for all inner steps.
  optics::accumulate_vertex_positions(T, model.ZV, model.NUMB);
  // The steps write CURV from WORK, so an evaluation starts from the curvatures at which the
  // previous one took its last step, not from those at the start of the job.
  for (int k = 0; k < model.NUMB; ++k) WORK[k] = model.CURV[k];
  for (int i = 0; i < model.NINNER; ++i) {
    if (platform::job_stop_requested()) return;  // the report is then dropped
    // With NINNER = 3, passes 0 and 1 take full steps and pass 2 only measures E.
    if (last == LastInnerStep::MeritOnly && i + 1 == model.NINNER) {
      gauss_newton_curvature_merit(WORK);
    } else {
      gauss_newton_curvature_step(WORK);
      apply_step(WORK);
    }
  }
}

// Slope over second derivative, with a common factor 1/h cancelled. For the merit (x - 3)^2 at d =
// 1 and s = 1, E is 16, 9, 4, 1, 0 and h is 2: the numerator is -8, the denominator -2 + 6 = 4,
// and d becomes 1 + 2 = 3, the minimum.
void one_spacing_newton_step(const double E[5], double h, double& d) {
  d = d - (E[3] - E[1]) / ((E[4] - E[2]) / h - (E[2] - E[0]) / h);
}

// G[2][2] is the centre, the first index moves d1 and the second d2. The slopes use the neighbours
// one step away, H11 and H22 the points two steps away, and H12 and H21 the same four diagonal
// neighbours differenced in opposite orders. The last lines solve the 2x2 system for minus the
// gradient by determinants.
void two_spacing_newton_step(const double G[5][5], double h, double& d1, double& d2) {
  const double g1 = (G[3][2] - G[1][2]) / h;
  const double g2 = (G[2][3] - G[2][1]) / h;
  const double H11 = ((G[4][2] - G[2][2]) / h - (G[2][2] - G[0][2]) / h) / h;
  const double H22 = ((G[2][4] - G[2][2]) / h - (G[2][2] - G[2][0]) / h) / h;
  const double H12 = ((G[3][3] - G[1][3]) / h - (G[3][1] - G[1][1]) / h) / h;
  const double H21 = ((G[3][3] - G[3][1]) / h - (G[1][3] - G[1][1]) / h) / h;
  const double det = H11 * H22 - H21 * H12;
  d1 = d1 + (H12 * g2 - H22 * g1) / det;
  d2 = d2 + (H21 * g1 - H11 * g2) / det;
}

void run_one_spacing_search_job() {
  report_links_outside_system();
  const double s = model.DSTEP;
  // The differences span two sample steps, for example from d - s to d + s, so they are divided by
  // 2s.
  const double h = 2 * s;
  reports::Report report;
  if (!start_search_report(report, reports::kOneSpacingSearchHeading, 1)) return;

  double WORK[optics::kSurfaceCapacity] = {};
  double T[optics::kSurfaceCapacity] = {};
  const int di1 = model.DI1;
  for (long long n = 0; n <= model.NLINE; ++n) {  // wide: NLINE may be the largest int
    if (platform::job_stop_requested()) break;    // the report is then dropped
    fill_trial_spacings(T);
    double E[5];
    for (int j = 0; j < 5; ++j) {
      // With D = 10 and DSTEP = 0.1 the samples lie at 9.8, 9.9, 10, 10.1 and 10.2.
      T[di1] = (j - 2) * s + model.D[di1];
      // Only the last sample's WORK reaches the report.
      evaluate_spacing_merit(WORK, T, j == 4 ? LastInnerStep::Applied : LastInnerStep::MeritOnly);
      E[j] = model.E;
    }
    one_spacing_newton_step(E, h, model.D[di1]);

    // Read after the Newton step, so the row shows the new spacing, while its statistics and
    // curvatures come from the last sample, at the old spacing plus 2s.
    const double searched[1] = {model.D[di1]};
    write_search_row(report, static_cast<int>(n), searched, 1, WORK);
  }
  report.close();
}

void run_two_spacing_search_job() {
  report_links_outside_system();
  const double s = model.DSTEP;
  const double h = 2 * s;
  reports::Report report;
  if (!start_search_report(report, reports::kTwoSpacingSearchHeading, 2)) return;

  double WORK[optics::kSurfaceCapacity] = {};
  double T[optics::kSurfaceCapacity] = {};
  const int di1 = model.DI1;
  const int di2 = model.DI2;
  for (long long n = 0; n <= model.NLINE; ++n) {  // wide: NLINE may be the largest int
    if (platform::job_stop_requested()) break;    // the report is then dropped
    fill_trial_spacings(T);
    double G[5][5];
    for (int a = 0; a < 5; ++a) {
      T[di1] = (a - 2) * s + model.D[di1];
      for (int b = 0; b < 5; ++b) {
        // T[di1] keeps its value through this inner loop, so each row of G is a scan of the second
        // spacing; one cycle makes 25 evaluations.
        T[di2] = (b - 2) * s + model.D[di2];
        const bool last_sample = a == 4 && b == 4;  // only its WORK reaches the report
        evaluate_spacing_merit(WORK, T, last_sample ? LastInnerStep::Applied : LastInnerStep::MeritOnly);
        G[a][b] = model.E;
      }
    }
    two_spacing_newton_step(G, h, model.D[di1], model.D[di2]);

    const double searched[2] = {model.D[di1], model.D[di2]};
    write_search_row(report, static_cast<int>(n), searched, 2, WORK);
  }
  report.close();
}

}  // namespace optimise
