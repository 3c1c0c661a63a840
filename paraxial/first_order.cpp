#include "paraxial/first_order.h"

#include <limits>

#include "optics/surface_kinds.h"

#include "paraxial/paraxial_transfer.h"

namespace paraxial {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const optics::SurfaceKindTraits& traits_at(const optics::SurfaceView& surfaces, int k) {
  return optics::traits_of(optics::surface_kind_at(surfaces, k));
}

double petzval_sum(const optics::SurfaceView& surfaces) {
  double sum = 0;
  for (int k = 1; k < surfaces.NUMB; ++k) {
    if (!traits_at(surfaces, k).in_petzval) continue;
    const double c = optics::paraxial_curvature(surfaces, k);
    const double n = medium_index(surfaces, k - 1);
    const double n_after = surfaces.NCUR[k];
    // A mirror, n' = -n: c (n' - n) / (n n') = 2 c / n.
    sum += n_after < 0 ? 2 * c / n : c * (n_after - n) / (n * n_after);
  }
  return sum;
}

}  // namespace

FirstOrder compute_first_order(const optics::SurfaceView& surfaces) {
  FirstOrder data{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 0, false};
  if (surfaces.NUMB < 2) return data;
  const int last = surfaces.NUMB - 2;  // the last surface before the image
  for (int k = 1; k < surfaces.NUMB; ++k) {
    if (traits_at(surfaces, k).paraxial == optics::ParaxialRole::AsFlat) ++data.tilted_planes;
  }
  // A mapping, not a place: on the image surface it is left out.
  data.ideal_lens_on_image = traits_at(surfaces, surfaces.NUMB - 1).paraxial == optics::ParaxialRole::IdealLens;
  data.petzval = petzval_sum(surfaces);

  const Transfer m = transfer_to_surface(surfaces, last);
  const double n_object = medium_index(surfaces, 0);
  const double n_image = medium_index(surfaces, last);
  // A ray parallel to the axis at height 1 leaves with slope C; in reduced
  // slopes its power is -n' C.
  const double power = -(n_image * m.C);
  // From the start plane's image: the axial ray (0, 1) leaves as (B, D).
  data.image_distance = -m.B / m.D;
  data.magnification = n_object / (n_image * m.D);
  if (m.C == 0) {
    data.efl = kInf;
    return data;
  }
  data.efl = 1 / power;
  data.bfl = -m.A / m.C;
  data.pp2 = (1 - m.A) / m.C;  // bfl minus the rear focal length -1/C
  // A ray through the front focal point z_F (from the start plane) leaves
  // parallel: z_F = D / C.
  data.ffl = m.D / m.C - surfaces.D[0];
  data.pp1 = data.ffl + n_object / power;
  return data;
}

}  // namespace paraxial
