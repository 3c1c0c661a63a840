// The two shared operations on the optical model: the running sum of the
// vertex positions and the copy of one wavelength's indices.
#include <gtest/gtest.h>

#include <ostream>

#include "optics/optical_model.h"

namespace {

using optics::kSurfaceCapacity;
using optics::model;

// The marker is negative while the spacings and indices entered by the parameterised tests are
// positive, so neither a sum nor a copy can produce it.
constexpr double kUntouched = -777.25;

struct VertexCase {
  int numb;
  int written;  // entries 0..written-1 receive the running sum
};
std::ostream& operator<<(std::ostream& out, const VertexCase& c) { return out << "NUMB=" << c.numb; }

class VertexPositions : public ::testing::TestWithParam<VertexCase> {};

TEST_P(VertexPositions, RunningSumOverTheFirstNumbEntriesOnly) {
  // The model is shared by the whole process, so the test clears it rather than starting from what
  // an earlier test left.
  model = optics::OpticalModel{};
  model.NUMB = GetParam().numb;
  // Spacings chosen so that a different order of summation shows in the last
  // bits: (0.1 + 0.2) + 0.3 differs from 0.1 + (0.2 + 0.3).
  for (int k = 0; k < kSurfaceCapacity; ++k) {
    model.D[k] = 0.1 * (k % 3 + 1) + k;
    model.ZV[k] = kUntouched;
  }
  optics::compute_vertex_positions();

  double sum = 0;
  for (int k = 0; k < GetParam().written; ++k) {
    // ZV[k] is D[0] + ... + D[k], the position of surface k+1: spacings 0.1, 1.2 and 2.3 give 0.1,
    // 1.3 and 3.6. The comparison is exact, so the additions must run in this order.
    sum = k == 0 ? model.D[0] : sum + model.D[k];
    EXPECT_EQ(model.ZV[k], sum) << "k=" << k;
  }
  for (int k = GetParam().written; k < kSurfaceCapacity; ++k) EXPECT_EQ(model.ZV[k], kUntouched) << "k=" << k;
}

INSTANTIATE_TEST_SUITE_P(SurfaceCounts, VertexPositions,
                         ::testing::Values(VertexCase{3, 3}, VertexCase{1, 1}, VertexCase{0, 0}, VertexCase{-2, 0},
                                           VertexCase{100, 100}));

TEST(VertexPositions, SumsInIncreasingOrder) {
  model = optics::OpticalModel{};
  model.NUMB = 3;
  model.D[0] = 0.1;
  model.D[1] = 0.2;
  model.D[2] = 0.3;
  optics::compute_vertex_positions();
  EXPECT_EQ(model.ZV[1], 0.1 + 0.2);
  EXPECT_EQ(model.ZV[2], (0.1 + 0.2) + 0.3);
  EXPECT_NE(model.ZV[2], 0.1 + (0.2 + 0.3));  // the order is visible in the last bit
}

struct WavelengthCase {
  int numb;
  int wavelength;
};
std::ostream& operator<<(std::ostream& out, const WavelengthCase& c) {
  return out << "NUMB=" << c.numb << " w=" << c.wavelength;
}

class LoadWavelength : public ::testing::TestWithParam<WavelengthCase> {};

TEST_P(LoadWavelength, CopiesEntriesBelowNumbOfTheChosenRow) {
  model = optics::OpticalModel{};
  const int numb = GetParam().numb;
  const int w = GetParam().wavelength;
  model.NUMB = numb;
  // Row and entry both show in the value, such as 2.002 for row 1, entry 2, so a copy from a wrong
  // row or shifted by one entry fails.
  for (int row = 0; row < optics::kMaxWavelengths; ++row)
    for (int k = 0; k < kSurfaceCapacity; ++k) model.NTAB[row][k] = 1 + row + k / 1000.0;
  for (int k = 0; k < kSurfaceCapacity; ++k) model.NCUR[k] = kUntouched;

  optics::load_wavelength(w);

  for (int k = 0; k < kSurfaceCapacity; ++k) {
    // With NUMB 0 this branch is not taken and the whole of NCUR must keep the marker, whichever
    // row was asked for.
    if (k < numb) {
      EXPECT_EQ(model.NCUR[k], model.NTAB[w][k]) << "k=" << k;
    } else {
      EXPECT_EQ(model.NCUR[k], kUntouched) << "k=" << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RowsAndCounts, LoadWavelength,
                         ::testing::Values(WavelengthCase{3, 1}, WavelengthCase{1, 0}, WavelengthCase{0, 5},
                                           WavelengthCase{100, 19}));

// A sphere row with a negative index is a mirror, so a copy that lost the sign would turn a
// reflection into a refraction.
TEST(LoadWavelength, KeepsTheMirrorSignOfTheIndex) {
  model = optics::OpticalModel{};
  model.NUMB = 3;
  model.NTAB[2][0] = 1.0;
  model.NTAB[2][1] = -1.0;
  model.NTAB[2][2] = 1.5;
  optics::load_wavelength(2);
  EXPECT_EQ(model.NCUR[0], 1.0);
  EXPECT_EQ(model.NCUR[1], -1.0);
  EXPECT_EQ(model.NCUR[2], 1.5);
}

}  // namespace
