// Design variables and pick-ups, chosen by the surface labels
// (input/surface_labels.h): a variable's model entry takes WORK[j], a
// pick-up's WORK[LINK[j]], a negated pick-up's -WORK[LINK[j]]; a fixed
// surface is never touched. Every operation walks the optimised range
// j = 0..NUMB-2 in order; the image surface NUMB-1 is never set, displaced,
// stepped or listed.
//
// M is the model array being optimised: CURV (jobs 2, 5, 6) or D (job 3).
// WORK is the optimiser's working vector, indexed by surface.
#pragma once

namespace optimise {

// The last surface of the optimised range: NUMB-2 within the surface table,
// -1 when there is none.
int last_optimised_surface();

// Sets every variable and pick-up of M from WORK.
void resolve_variables(double* M, const double* WORK);

// Sets variable t and every pick-up that follows it to its working value
// shifted by h (a negated pick-up moves by -h); nothing else changes.
void perturb_variable(double* M, const double* WORK, int t, double h);

// Adds SOL[1..NVAR] to the variables of WORK in surface order.
void apply_step(double* WORK);

// One line on standard error for every pick-up whose LINK names no surface.
void report_links_outside_system();

}  // namespace optimise
