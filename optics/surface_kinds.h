// The kinds of surface: the one list of them, the codes that the KIND column
// of a prescription uses for them, and what the rest of the engine may ask of
// a kind. Each kind is traced by its own file (sphere_surface.cpp,
// tilted_plane.cpp, ideal_lens.cpp); trace_segments in ray_trace.cpp is the
// one place that picks the trace of a kind. Tools that draw a surface or
// follow a paraxial ray through it ask its kind here. The switches over
// SurfaceKind have no default, so the compiler names every place that a new
// kind must fill in.
#pragma once

namespace optics {

enum class SurfaceKind {
  Sphere,       // a sphere, a plane when CURV is 0, a mirror before a negative index
  IdealLens,    // an aberration-free lens whose focal length is the spacing before it
  TiltedPlane,  // a refracting plane through the axis with slopes SX, SY
};

// The KIND codes of the sheets. Every other code is a sphere, 0 by custom.
constexpr int kSphere = 0;
constexpr int kIdealLens = 1;
constexpr int kTiltedPlane = 2;

constexpr SurfaceKind surface_kind(int code) {
  return code == kIdealLens     ? SurfaceKind::IdealLens
         : code == kTiltedPlane ? SurfaceKind::TiltedPlane
                                : SurfaceKind::Sphere;
}

// Whether the way to a surface of this kind is a real distance that the
// optical path counts. An ideal lens is a mapping, not a place in space:
// the segment that ends on it has no length of its own.
constexpr bool has_optical_path(SurfaceKind kind) {
  switch (kind) {
    case SurfaceKind::Sphere: return true;
    case SurfaceKind::IdealLens: return false;
    case SurfaceKind::TiltedPlane: return true;
  }
  return true;
}

// LFLAG[k] after a trace: whether segment k counts in the optical path. The
// codes are those the ray record has always held (2 for an ideal lens).
constexpr int kSegmentWithPath = 0;
constexpr int kSegmentWithoutPath = 2;

}  // namespace optics
