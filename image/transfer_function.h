// The optical transfer function of a pupil bundle at one pupil shift, its
// aberration-free counterpart, the geometric transfer function from the ray
// intercepts, and the Strehl ratio.
//
// C(delta) = sum_p P(p) * conj(P(p - delta)) / (number of pupil samples),
// P = exp(2 pi i W), with the phase at p - delta from a ray traced there:
// no lattice and no interpolation, so an off-axis wavefront however steep
// is evaluated at the shift asked for.
#pragma once

#include <complex>

#include "image/pupil_bundle.h"

namespace image {

struct TransferValue {
  std::complex<double> otf;  // C(delta)
  double limit;              // C(delta) with W = 0: the overlap of the pupil and its shifted copy
};

// C at pupil shift `shift` (pupil radii); 1 at no shift, 0 beyond twice the radius.
TransferValue diffraction_otf(const PupilBundle& bundle, Vec2 shift);

// mean over the pupil rays of exp(-2 pi i frequency . (r_i - centre)).
std::complex<double> geometric_otf(const PupilBundle& bundle, Vec2 frequency, Vec2 centre);

// |mean exp(2 pi i W)|^2.
double strehl_ratio(const PupilBundle& bundle);

}  // namespace image
