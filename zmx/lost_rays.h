// Where the rays of each field's bundle are lost: the job-1 spot bundle of
// every field (input/field_rows.h) traced once by the engine's own trace at
// one wavelength, the way job 1 traces it, with the count of rays whose
// image values are not finite and the surface where each first stops being
// finite. lens-import warns with it after writing a sheet.
#pragma once

#include <string>
#include <vector>

#include "input/field_rows.h"

namespace zmx {

struct LostRays {
  int field = 0;  // from 1
  int traced = 0;
  int lost = 0;
  // Where and why: rays first lost on a surface for one reason (a
  // TraceFailure of optics/trace_failure.h, 0 where the trace marked none),
  // in surface order.
  struct Place {
    int surface;
    int reason;
    int rays;
  };
  std::vector<Place> places;
};

// The prescription now in the engine's model, at wavelength `w`; the fields
// in turn take the central ray's place, which is then restored.
std::vector<LostRays> trace_field_bundles_once(const input::FieldSet& fields, int w);

// One line per field that loses rays, e.g.
//   "field 1: 60 of 81 spot rays (74%) lost at 587.6 nm: 60 at surface 3 (rim missed or total reflection)"
std::vector<std::string> lost_ray_lines(const std::vector<LostRays>& lost, double wavelength_nm);

}  // namespace zmx
