// The kinds of surface: the one table of them, with the codes that the KIND
// column of a prescription uses and everything the rest of the engine asks of
// a kind (its optical path, its part in the paraxial trace, how the layout
// draws it). Each kind is traced by its own file (sphere_surface.cpp,
// asphere_surface.cpp, tilted_plane.cpp, ideal_lens.cpp); trace_segment_lanes
// in ray_trace.cpp is the one place that picks the trace of a kind. The
// switches over SurfaceKind have no default and the build stops on a
// forgotten case (-Werror=switch), so a new kind is named everywhere it must
// be filled in.
#pragma once

namespace optics {

enum class SurfaceKind {
  Sphere,       // a sphere, a plane when CURV is 0, a mirror before a negative index
  Asphere,      // a sphere's row with a conic constant or polynomial terms (asphere_shape.h)
  IdealLens,    // an aberration-free lens whose focal length is the spacing before it
  TiltedPlane,  // a refracting plane through the axis with slopes SX, SY
};

// The KIND codes of the sheets. Every other code is a sphere, 0 by custom;
// an asphere is a sphere's row with extension values (K, A1..A16).
constexpr int kSphere = 0;
constexpr int kIdealLens = 1;
constexpr int kTiltedPlane = 2;

// How the first-order (paraxial) trace takes a surface.
enum class ParaxialRole {
  Curved,     // refracts or reflects with its paraxial curvature
  AsFlat,     // taken as a flat that changes the index (the tables say so)
  IdealLens,  // a mapping of focal length D[k-1], not a place in space
};

// How the layout draws a surface's outline.
enum class Outline {
  Sag,          // its sag curve through the vertex (a line when flat), up to its rim
  TiltedLine,   // a line of slope dz/dx = SX through the vertex
  DoubleArrow,  // a double arrow at the vertex plane
};

struct SurfaceKindTraits {
  SurfaceKind kind;
  int code;  // the KIND code a sheet writes for it
  const char* name;
  // Whether the way to a surface of this kind is a real distance that the
  // optical path counts. An ideal lens is a mapping, not a place in space:
  // the segment that ends on it has no length of its own.
  bool has_optical_path;
  ParaxialRole paraxial;
  bool in_petzval;  // adds to the Petzval sum (an ideal lens has no glass)
  // Drawing traits.
  Outline outline;
  bool can_reflect;              // a mirror where the index after it is negative
  bool can_face_glass;           // can be a face of a glass element
  double least_height_fraction;  // of the lens's aperture, so a symbol at a focus stays visible
};

// In the order of SurfaceKind.
constexpr SurfaceKindTraits kSurfaceKinds[] = {
    {SurfaceKind::Sphere, kSphere, "sphere", true, ParaxialRole::Curved, true, Outline::Sag, true, true, 0.15},
    {SurfaceKind::Asphere, kSphere, "asphere", true, ParaxialRole::Curved, true, Outline::Sag, true, true, 0.15},
    {SurfaceKind::IdealLens, kIdealLens, "ideal lens", false, ParaxialRole::IdealLens, false, Outline::DoubleArrow,
     false, false, 0.5},
    {SurfaceKind::TiltedPlane, kTiltedPlane, "tilted", true, ParaxialRole::AsFlat, false, Outline::TiltedLine, false,
     true, 0.15},
};

constexpr int kSurfaceKindCount = static_cast<int>(sizeof kSurfaceKinds / sizeof kSurfaceKinds[0]);

constexpr const SurfaceKindTraits& traits_of(SurfaceKind kind) { return kSurfaceKinds[static_cast<int>(kind)]; }

constexpr bool table_in_enum_order() {
  for (int k = 0; k < kSurfaceKindCount; ++k) {
    if (static_cast<int>(kSurfaceKinds[k].kind) != k) return false;
  }
  return true;
}
static_assert(table_in_enum_order(), "kSurfaceKinds lists the kinds in the order of SurfaceKind");

// The kind a KIND code names, as far as the code tells: a sphere's row is a
// sphere here, and surface_kind_at (ray_trace.h) also sees its terms.
constexpr SurfaceKind surface_kind(int code) {
  return code == kIdealLens     ? SurfaceKind::IdealLens
         : code == kTiltedPlane ? SurfaceKind::TiltedPlane
                                : SurfaceKind::Sphere;
}

constexpr bool has_optical_path(SurfaceKind kind) { return traits_of(kind).has_optical_path; }

// LFLAG[k] after a trace: whether segment k counts in the optical path. The
// codes are those the ray record has always held (2 for an ideal lens).
constexpr int kSegmentWithPath = 0;
constexpr int kSegmentWithoutPath = 2;

}  // namespace optics
