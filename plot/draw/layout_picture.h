// The job-1 cross-section: the lens in the x-z plane, to scale, with the
// report's traced rays.
//
// Each surface sits at its vertex on the axis (ZV[k-1]; surface 0 at z = 0)
// and is drawn as plot/draw/surface_drawing.h draws its kind, over the height
// that the traced rays reach there plus a margin; glass between two surfaces
// is shaded. Surface numbers stand under the lens in two staggered rows; a
// label that would overlap another is left out.
// Rays follow the report's Z and X columns, so after a mirror they run on in
// the mirrored frame of the trace; at a mirror the ray meets the true arc and
// continues from its mirrored hit point. Values that are not finite are left
// out and counted in the caption.
#pragma once

#include <string>

#include "plot/draw/svg_writer.h"
#include "plot/read/lens_sketch.h"
#include "plot/read/ray_trace_report.h"

namespace plot {

// Rays of one colour: a wavelength of the report, or a field.
struct RayGroup {
  std::string legend;
  std::string colour;
  std::size_t wavelength = 0;  // the wavelength whose indices tell where a surface reflects
  Attributes attributes;       // written on each ray after its class, before data-ray
  bool dash_fourth = false;    // the fourth ray dashed (the report's central ray again)
  std::vector<RayTable> rays;  // x of each row: the height drawn
};

struct LayoutRays {
  std::string title;
  std::string rays_caption;     // after the surface counts
  std::string heights_caption;  // what the heights are
  std::vector<RayGroup> groups;
};

// The lens in a section with any rays, each group in its own colour.
std::string draw_layout(const LensSketch& lens, const LayoutRays& rays);

// `lens` must have as many surfaces as the report's ray tables have rows.
// Elements: polylines of class "ray" (data-wavelength, data-ray), surfaces of
// class "surface", "mirror", "ideal-lens" or "start-plane", texts of class
// "surface-number" (data-surface) and "surface-label"; the caption is the
// text of class "caption".
std::string draw_layout(const LensSketch& lens, const RayTraceReport& report);

}  // namespace plot
