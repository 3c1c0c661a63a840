// The fields of the prescription beside a report, traced for the pictures:
// each field's job-1 bundle on the image surface at every wavelength, and a
// fan of its rays across the pupil in the section the fields lie in.
//
// The bundle is the one job 1 traces about the central ray, with the field's
// U0, V0, X0, Y0 in its place: the rays (i, j) of the disc i^2 + j^2 <=
// NSCAN^2 by the engine's own trace, so that field 1's spots are the
// report's. The fan is the bundle's
// line through its centre along the section: in y for the y-z section, in x
// for the x-z one.
#pragma once

#include <string>
#include <vector>

#include "input/field_rows.h"
#include "plot/read/ray_trace_report.h"

namespace plot {

enum class Section { XZ, YZ };

struct FieldBundle {
  int number = 0;  // from 1, in the sheet's order
  input::FieldPoint field{};
  std::vector<std::vector<SpotRow>> spots;  // per wavelength
  // Per section drawn, the fan's rays at the first wavelength; x of each row
  // holds the height in that section.
  std::vector<std::vector<RayTable>> fans;
};

struct FieldBundles {
  std::vector<Section> sections;  // y-z when the fields lie in y, x-z when in x, else both
  std::vector<FieldBundle> fields;
};

// The sections the fields need: every field with neither U0 nor X0 lies in y,
// with neither V0 nor Y0 in x.
std::vector<Section> field_sections(const input::FieldSet& fields);

// Traces the fields through the prescription now in the engine's model;
// leaves the model's central ray and ray record as they were. At most
// `max_fan_rays` rays per fan, spread evenly over the scan.
FieldBundles trace_field_bundles(const input::FieldSet& fields, int max_fan_rays = 5);

}  // namespace plot
