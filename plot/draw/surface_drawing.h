// How the pictures draw each kind of surface: the one place of the pictures
// that asks a surface's kind, by its drawing traits in the table of
// optics/surface_kinds.h. A new outline adds its case to the switches in
// surface_drawing.cpp, which the build names.
//
//   sphere (every other kind)  its true sag through the vertex (the arc of
//   and asphere                curvature 1/R, or the conic and polynomial of
//                              optics/asphere_shape.h) up to its rim; a mirror
//                              where the index after it is negative
//   ideal lens                 a double arrow, out for f > 0, in for f < 0
//   tilted plane               a line of slope dz/dx = SX through the vertex
#pragma once

#include <string>
#include <vector>

#include "plot/draw/svg_writer.h"
#include "plot/read/lens_sketch.h"

namespace plot {

// The surface reflects at wavelength `w` (a sphere followed by a negative index).
bool reflects_at(const SurfaceSketch& s, std::size_t w);
bool reflects(const SurfaceSketch& s);  // at any wavelength

// Its outline in the x-z plane over the heights -h..h, as (z, x) in mm, from
// the lower end (x = -h) to the upper one. Points past a sphere's rim are left out.
std::vector<Point> surface_outline(const SurfaceSketch& s, double h);

// A curved mirror's outline mirrored about its vertex plane, where the
// unfolded trace goes on; empty for every other surface.
std::vector<Point> mirrored_outline(const SurfaceSketch& s, double h);

// The largest half-height the surface can be drawn to: a sphere or conic ends
// at its rim (a conic with K <= -1 has none).
double height_limit(const SurfaceSketch& s);

// The least half-height, as a fraction of the lens's aperture, so that a
// symbol at a focus does not shrink to a dot.
double least_height_fraction(const SurfaceSketch& s);

// The surface can be a face of a glass element (an ideal lens stands in air).
bool can_face_glass(const SurfaceSketch& s);

// What the caption counts of each drawn surface.
enum class SurfaceMark { Plain, Mirror, IdealLens };

// A text the surface wants beside it, placed (or dropped) by the layout.
struct SurfaceLabel {
  std::string text;  // empty: none
  Point at{0.0, 0.0};
  TextStyle style;
};

// Draws one surface (not the start plane) from its outlines in pixels, with
// `attributes` (its data-surface) on the element; returns its mark and label.
SurfaceMark draw_surface(SvgWriter& svg, const SurfaceSketch& s, const std::vector<Point>& outline,
                         const std::vector<Point>& mirrored, const Attributes& attributes, SurfaceLabel& label);

}  // namespace plot
