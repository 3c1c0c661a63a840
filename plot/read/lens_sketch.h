// What the pictures need of the lens prescription "IN_FM.txt": where each
// surface sits, its kind and shape, which media are glass or mirrors, and
// which surfaces the optimisation jobs vary.
#pragma once

#include <string>
#include <vector>

#include "optics/asphere_shape.h"

namespace plot {

struct SurfaceSketch {
  int kind = 0;                  // KIND code (optics/surface_kinds.h); plot/draw/surface_drawing.h draws each
  double curvature = 0.0;        // 1/mm
  optics::AsphereTerms terms{};  // conic and polynomial terms (optics/asphere_shape.h); zero for a sphere
  double sx = 0.0;               // decentre in x (sphere) or slope dz/dx (tilted plane)
  double vertex_z = 0.0;         // 0 for surface 0, ZV[k-1] for surface k
  double spacing_before = 0.0;   // D[k-1], mm (0 for surface 0); an ideal lens's focal length
  double spacing_after = 0.0;    // D[k], mm, to the next surface
  bool variable = false;         // a design variable of the optimisation jobs
  int follows = -1;              // a pick-up: the surface whose value it takes, else -1
  bool negated = false;          // a pick-up that takes the value negated
  // Refractive index of the medium after the surface, per wavelength; a
  // negative value makes a sphere a mirror at that wavelength.
  std::vector<double> index_after;
};

struct LensSketch {
  std::vector<SurfaceSketch> surfaces;  // 0..NUMB-1
  std::vector<double> wavelengths_nm;   // WAVE[0..NWAVE-1]
  int job = 0;
  int searched_spacings[2] = {0, 0};  // DI1, DI2: the spacings jobs 5 and 6 search

  // The surface of variable `index` (the i of a column "1/R(i)" or "D(i)"):
  // the variables are numbered in surface order. -1 when there is none.
  int variable_surface(int index) const;
  int variable_count() const;
  // The variables that have a value in the optimisation rows: all but one on
  // the image surface, which is never optimised.
  int optimised_variable_count() const;
};

// Reads "IN_FM.txt" in the working folder with the engine's own loader.
// False, with `problem` set (naming the system's reason), when the file
// cannot be opened.
bool load_lens_sketch(LensSketch& sketch, std::string& problem);

// The sketch of the prescription now in the engine's model.
LensSketch sketch_from_model();

}  // namespace plot
