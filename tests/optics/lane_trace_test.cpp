// Lanes must leave every ray record bit for bit as the plain trace does:
// seeded random rays through a system of every kind of surface (spheres of
// both signs, flats, decentres, a curved and a flat mirror, a surface and a
// tilted plane after a mirror, ideal lenses, rays that miss), with lanes
// that see different surfaces (a displaced curvature that changes sign, a
// kind or a mirror in one lane only, other vertex positions).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "optics/lane_trace.h"
#include "optics_fixture.h"

namespace {

using optics::RayRecord;
using optics::SurfaceView;

std::vector<optics_fixture::Row> every_kind_of_surface() {
  using optics_fixture::Row;
  return {
      Row{0, 0, 0, 0, 5, 1},        Row{0, 0.02, 0.1, -0.05, 4, 1.52},
      Row{0, -0.01, 0, 0, 3, 1},    Row{2, 0, 0.05, -0.02, 4, 1.6},
      Row{0, 0, 0, 0, 20, 1},       Row{1, 0, 0, 0, 40, 1},
      Row{0, 0.004, 0, 0.3, 25, 1}, Row{0, -0.01, 0, 0, 15, -1},
      Row{0, 0, 0, 0, 6, -1.5},     Row{0, 0.03, 0, 0, 5, 1.5},
      Row{0, 0, 0, 0, 5, -1},       Row{2, 0, -0.1, 0.04, 5, 1.5},
      Row{1, 0, 0, 0, 30, 1},       Row{0, 0, 0, 0, 0, 1},
  };
}

// The same bits, or both not a number: the sign and payload of a NaN follow
// whichever operand of an addition or product the compiler happens to put
// first, which the source does not fix (and a build with other options may
// pick otherwise); reports write every NaN alike, unsigned.
bool same_value(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

void expect_same_record(const RayRecord& a, const RayRecord& b, int numb) {
  for (int k = 0; k < numb; ++k) {
    SCOPED_TRACE("surface " + std::to_string(k));
    for (const auto member : {&RayRecord::X, &RayRecord::Y, &RayRecord::Z, &RayRecord::U, &RayRecord::V}) {
      EXPECT_TRUE(same_value((a.*member)[k], (b.*member)[k])) << (a.*member)[k] << " against " << (b.*member)[k];
    }
    if (k + 1 < numb) {
      EXPECT_EQ(a.LFLAG[k], b.LFLAG[k]);
    }
  }
}

struct LaneCase {
  SurfaceView view;
  RayRecord lane;
  RayRecord alone;
};

void start(RayRecord& ray, std::mt19937_64& random) {
  std::uniform_real_distribution<double> position(-6, 6);
  std::uniform_real_distribution<double> angle(-0.2, 0.2);
  std::memset(&ray, 0, sizeof ray);
  ray.X[0] = position(random);
  ray.Y[0] = position(random);
  ray.U[0] = angle(random);
  ray.V[0] = angle(random);
}

TEST(LaneTrace, EveryLaneEndsAsThePlainTraceForEveryLaneCount) {
  optics_fixture::load_system(every_kind_of_surface());
  const int numb = optics::model.NUMB;
  // Surface views that differ from the model's in one lane each.
  double displaced_curv[optics::kSurfaceCapacity];
  std::memcpy(displaced_curv, optics::model.CURV, sizeof displaced_curv);
  displaced_curv[4] = -1e-6;  // a flat that becomes a weak sphere
  int other_kinds[optics::kSurfaceCapacity];
  std::memcpy(other_kinds, optics::model.KIND, sizeof other_kinds);
  other_kinds[6] = optics::kTiltedPlane;
  double other_indices[optics::kSurfaceCapacity];
  std::memcpy(other_indices, optics::model.NCUR, sizeof other_indices);
  other_indices[2] = -1;  // a mirror in one lane only
  double other_vertices[optics::kSurfaceCapacity];
  std::memcpy(other_vertices, optics::model.ZV, sizeof other_vertices);
  for (int k = 3; k < numb; ++k) other_vertices[k] += 0.25;

  std::mt19937_64 random(20240611);
  for (int round = 0; round < 400; ++round) {
    for (int count = 1; count <= optics::kMaxLanes; ++count) {
      LaneCase cases[optics::kMaxLanes];
      optics::LaneSet lanes;
      for (int l = 0; l < count; ++l) {
        cases[l].view = optics::model_surfaces();
        const int variant = (round + l) % 5;
        if (variant == 1) cases[l].view.CURV = displaced_curv;
        if (variant == 2 && round % 3 == 0) cases[l].view.KIND = other_kinds;
        if (variant == 3 && round % 4 == 0) cases[l].view.NCUR = other_indices;
        if (variant == 4) cases[l].view.ZV = other_vertices;
        start(cases[l].lane, random);
        cases[l].alone = cases[l].lane;
        lanes.add(cases[l].view, cases[l].lane);
      }
      const int first = round % 7 == 0 ? 2 : 0;  // a prefix already in place
      for (int l = 0; l < count && first > 0; ++l) {
        optics::trace_segments(cases[l].view, cases[l].alone, 0);
        for (int k = 0; k <= first; ++k) {
          cases[l].lane.X[k] = cases[l].alone.X[k];
          cases[l].lane.Y[k] = cases[l].alone.Y[k];
          cases[l].lane.Z[k] = cases[l].alone.Z[k];
          cases[l].lane.U[k] = cases[l].alone.U[k];
          cases[l].lane.V[k] = cases[l].alone.V[k];
          if (k < first) cases[l].lane.LFLAG[k] = cases[l].alone.LFLAG[k];
        }
      }
      optics::trace_lanes(lanes, first);
      for (int l = 0; l < count; ++l) {
        if (first == 0) optics::trace_segments(cases[l].view, cases[l].alone, 0);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(count) + " lanes, lane " +
                     std::to_string(l));
        expect_same_record(cases[l].lane, cases[l].alone, numb);
      }
      if (HasFailure()) return;
    }
  }
}

TEST(LaneTrace, RaysThatMissOrAreTotallyReflectedCarryTheSameNonFiniteValues) {
  optics_fixture::load_system(every_kind_of_surface());
  const SurfaceView view = optics::model_surfaces();
  RayRecord lanes_rays[2] = {};
  RayRecord alone[2] = {};
  lanes_rays[0].X[0] = 80;   // misses the first sphere
  lanes_rays[1].U[0] = 1.4;  // steep enough to be totally reflected in the glass
  optics::LaneSet lanes;
  for (int l = 0; l < 2; ++l) {
    alone[l] = lanes_rays[l];
    lanes.add(view, lanes_rays[l]);
  }
  optics::trace_lanes(lanes, 0);
  for (int l = 0; l < 2; ++l) {
    optics::trace_segments(view, alone[l], 0);
    EXPECT_FALSE(std::isfinite(alone[l].X[view.NUMB - 1]));
    expect_same_record(lanes_rays[l], alone[l], view.NUMB);
  }
}

}  // namespace
