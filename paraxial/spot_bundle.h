// A field's job-1 spot bundle, traced by the engine's own trace as job 1
// traces field 1's: the rays (i, j) of the disc i^2 + j^2 <= NSCAN^2 in job
// 1's order, started by SCANMODE about the field's U0, V0, X0, Y0 in place of
// the central ray. lens-plot draws these spots, lens-import counts the rays
// they lose.
#pragma once

#include <functional>

#include "input/field_rows.h"
#include "optics/optical_model.h"

namespace paraxial {

// At the wavelength now loaded, with the vertex positions computed; `visit`
// sees each ray's record just after its trace. The model's central ray and
// ray record are left as they were.
void trace_spot_bundle(const input::FieldPoint& field,
                       const std::function<void(long long i, long long j, const optics::RayRecord& ray)>& visit);

}  // namespace paraxial
