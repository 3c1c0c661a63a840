// What the pictures need of the lens prescription: where each surface sits,
// its shape and kind, and which media are glass or mirrors.
#pragma once

#include <string>
#include <vector>

namespace plot {

enum class SurfaceShape {
  Sphere,       // any kind other than 1 and 2; a plane when the curvature is 0
  IdealLens,    // kind 1
  TiltedPlane,  // kind 2
};

struct SurfaceSketch {
  SurfaceShape shape = SurfaceShape::Sphere;
  double curvature = 0.0;  // 1/mm
  double sx = 0.0;         // decentre in x (sphere) or slope dz/dx (tilted plane)
  double vertex_z = 0.0;   // 0 for surface 0, ZV[k-1] for surface k
  double focal_length = 0.0;  // ideal lens: the spacing D[k-1] before it
  // Refractive index of the medium after the surface, per wavelength; a
  // negative value makes a sphere a mirror at that wavelength.
  std::vector<double> index_after;

  bool mirror_at(std::size_t wavelength) const;
  bool mirror() const;  // a mirror at any wavelength
};

struct LensSketch {
  std::vector<SurfaceSketch> surfaces;  // 0..NUMB-1
  std::vector<double> wavelengths_nm;   // WAVE[0..NWAVE-1]
  int job = 0;
  int nscan = 0;
  int scan_mode = 0;
};

// Reads "IN_FM.txt" in the working directory with the engine's own loader.
// False, with `problem` set, when the file is missing or not readable.
bool load_lens_sketch(LensSketch& sketch, std::string& problem);

// The sketch of the prescription now in the engine's model.
LensSketch sketch_from_model();

}  // namespace plot
