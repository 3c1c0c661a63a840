// A lens file turned into the engine's prescription (job 1), for the
// sequential systems that the engine represents: spheres and flats, conics
// and polynomial aspheres (STANDARD with CONI, EVENASPH, ODDASPHE), mirrors
// (in the engine's mirrored frame), paraxial surfaces as the engine's ideal
// lens, an object at a finite distance or at infinity. Everything else is
// refused, one line per problem.
//
// Aspheres: EVENASPH's PARM j is the coefficient of r^(2j), ODDASPHE's of
// r^j (j = 1..8); in mm, a_i times 25.4^(1-i) for a file in inches. In the
// mirrored frame c and every a_i change sign, K does not.
//
// A PARAXIAL surface of focal length f (PARM 1) in air becomes an ideal lens
// whose segment runs from its front focal plane (a flat inserted f before
// it) to its back focal plane (the ideal lens surface, f after it), so the
// sheet has two rows for it; refused with the reason where the focal planes
// do not lie between its neighbours or the medium is not air.
//
// The mirrored frame: a surface's curvature is the file's times (-1)^m, m
// the number of mirrors before it; the spacing after surface k is the
// file's times (-1)^m with m counting k itself; a mirror's index is minus
// the index of the medium before it, and that medium goes on after it.
#pragma once

#include <string>
#include <vector>

#include "optics/asphere_shape.h"
#include "optics/surface_kinds.h"
#include "zmx/glass_choice.h"
#include "zmx/lens_file.h"

namespace zmx {

// The start plane stands this far in front of surface 1 for an object at
// infinity (mm); for a finite object it is the object plane.
constexpr double kInfinityStartDistance = 10;
constexpr int kScanHalfCount = 5;

struct ImportOptions {
  int field = 0;  // --field N, from 1; 0: the central ray on the axis
  GlassMappings glasses;
};

struct SheetSurface {
  int kind = optics::kSphere;    // KIND code
  double curvature = 0;          // 1/mm
  optics::AsphereTerms terms{};  // K and a_i (mm^(1-i)), in the engine's frame
  double spacing = 0;            // mm
  std::string tag;               // never starting with "V", "P" or "M"
  std::string glass;             // for the glass column, never read by the engine
  std::vector<double> indices;   // per wavelength
};

// Start values of one field (rad, rad, mm, mm), weight 1.
struct FieldStart {
  double u0 = 0, v0 = 0, x0 = 0, y0 = 0;
};

struct Prescription {
  std::string title;
  int scan_mode = 1;
  double scan_x = 0;  // mm
  double scan_u = 0;  // rad
  double u0 = 0, v0 = 0, x0 = 0, y0 = 0;
  std::vector<double> wavelengths_nm;
  std::vector<double> weights;
  std::vector<SheetSurface> surfaces;
  // Every field of the file, aimed at the entrance-pupil centre, for the
  // field rows (input/field_rows.h); field 1 is the central ray above.
  std::vector<FieldStart> fields;
  int primary = 0;                         // the primary wavelength, from 0
  std::vector<std::string> summary;        // lines for the console
  std::vector<std::string> summary_notes;  // lines of the conversion, added to the summary
};

struct Conversion {
  Prescription prescription;
  std::vector<std::string> problems;  // empty when the lens imports
};

Conversion convert_lens(const LensFile& lens, const ImportOptions& options);

// 0.5875618 µm as 587.5618 nm: the micrometre value's shortest text with its
// decimal point moved, read back; so no digit is lost or invented.
double micrometres_to_nanometres(double lambda_um);

}  // namespace zmx
