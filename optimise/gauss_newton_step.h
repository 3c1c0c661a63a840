// One Gauss-Newton step over the curvatures or the spacings of the variable
// surfaces.
//
// Every ray of the ray set with a non-zero start is traced at every
// wavelength; its position and angles on the image surface are compared with
// its targets (weighted by WPOS and WANG), and their derivatives with respect
// to every variable are taken by central differences of +-DELTA about WORK.
// The step builds the normal equations A = sum g*J'J, B = -sum g*J'r with the
// wavelength weights g, solves them into SOL[1..NVAR], and leaves E, Xa, Xs,
// Ya, Ys and WSUM for the WORK it was handed. WORK is only read; the caller
// adds the step with apply_step.
#pragma once

namespace optimise {

// The curvature step: CURV is resolved from WORK; ZV must agree with D.
void gauss_newton_curvature_step(const double* WORK);

// The spacing step: D is resolved from WORK and ZV recomputed before every trace.
void gauss_newton_spacing_step(const double* WORK);

// For a caller that reads only E, the statistics and CURV afterwards: the
// curvature step without its derivatives and solution, where the settings
// allow that saving (otherwise the whole step). E, Xa, Xs, Ya, Ys, WSUM and
// CURV come out as the whole step leaves them; SOL must not be used.
void gauss_newton_curvature_merit(const double* WORK);

}  // namespace optimise
