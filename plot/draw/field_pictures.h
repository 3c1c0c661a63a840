// The pictures of several fields, drawn when the prescription has field rows:
//   field spots: one panel per field, side by side at one scale, each with
//     the spots of every wavelength in its colour, around the field's
//     centroid (a cross) with its rms radius (dashed circle and caption);
//   field layout: the lens in the section the fields lie in (y-z, x-z or
//     both), each field's fan of rays in its own colour;
//   field curves: the tangential (solid) and sagittal (dashed) foci against
//     the field, and the distortion against the field, per wavelength
//     (paraxial/field_curves.h defines them).
#pragma once

#include <string>
#include <vector>

#include "paraxial/field_curves.h"
#include "plot/read/field_bundles.h"
#include "plot/read/lens_sketch.h"

namespace plot {

// Elements: a group of class "field-spot-panel" per field (data-field,
// data-rays), circles of class "spot" (data-wavelength), a path of class
// "centroid", a circle of class "rms-circle", texts of class "caption" (the
// rms one with data-rms-radius).
std::string draw_field_spots(const FieldBundles& bundles, const std::vector<double>& wavelengths_nm);

// The layout of section `s` (an index into bundles.sections); rays of class
// "ray" carry data-field and data-wavelength.
std::string draw_field_layout(const LensSketch& lens, const FieldBundles& bundles, std::size_t s);

// `curves[w]`: the field points at wavelength w, from the axis out.
// Polylines of class "tangential-focus", "sagittal-focus" and "distortion"
// (data-wavelength).
std::string draw_field_curves(const std::vector<std::vector<paraxial::FieldCurvePoint>>& curves,
                              const std::vector<double>& wavelengths_nm, bool object_at_infinity);

}  // namespace plot
