// Jobs 5 and 6: the curvature optimisation combined with a Newton search over
// one spacing D[DI1] (job 5, five samples) or two spacings D[DI1], D[DI2]
// (job 6, a 5x5 grid). The merit of a set of trial spacings is the E that
// NINNER curvature steps reach at them. One report row per cycle, NLINE + 1
// cycles. The dispatcher has loaded both sheets before.
#pragma once

namespace optimise {

// What the last inner step of a merit evaluation leaves in WORK.
enum class LastInnerStep {
  Applied,    // WORK after its update, as the report row reads it
  MeritOnly,  // nothing reads WORK before the next evaluation refills it
};

// Vertex positions from the trial spacings T, WORK refilled from CURV, then
// NINNER curvature steps each followed by apply_step. Leaves E and the
// statistics of the last step, and WORK after its update. With MeritOnly the
// last step's update is not needed, so that step is taken without
// derivatives where the settings allow (gauss_newton_curvature_merit) and
// WORK is left one update short; E, the statistics, CURV, D and ZV end the
// same.
void evaluate_spacing_merit(double* WORK, const double* T, LastInnerStep last = LastInnerStep::Applied);

// The Newton step of job 5 on spacing d from the merits at d - 2s, d - s, d,
// d + s, d + 2s, with h = 2s.
void one_spacing_newton_step(const double E[5], double h, double& d);

// The Newton step of job 6 from the 5x5 merit grid G[a][b]; adds its changes
// to d1 and then to d2.
void two_spacing_newton_step(const double G[5][5], double h, double& d1, double& d2);

void run_one_spacing_search_job();
void run_two_spacing_search_job();

}  // namespace optimise
