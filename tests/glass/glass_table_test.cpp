// The compiled-in glass table against its own check columns and against the
// indices that an independent program computed for the sample lenses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glass/catalogue_search.h"
#include "glass/dispersion.h"

namespace {

TEST(GlassTable, HoldsEveryLineOfTheFile) {
  EXPECT_EQ(glass::glass_count(), 1623);
  EXPECT_NE(glass::find_glass("MATERIAL", "SILICA"), nullptr);
  EXPECT_NE(glass::find_glass("SCHOTT", "N-BK7"), nullptr);
}

// nd and vd in the table are computed from the formula and rounded: every
// glass must give them back (6 decimals for nd, 2 for vd).
TEST(GlassTable, EveryFormulaGivesItsCheckColumns) {
  for (int i = 0; i < glass::glass_count(); ++i) {
    const glass::Glass& g = glass::glass_table()[i];
    SCOPED_TRACE(glass::describe(g));
    const double nd = glass::refractive_index(g, 0.5875618);
    const double nf = glass::refractive_index(g, 0.4861327);
    const double nc = glass::refractive_index(g, 0.6562725);
    EXPECT_NEAR(nd, g.nd, 5.0000001e-7);
    EXPECT_NEAR((nd - 1) / (nf - nc), g.vd, 5.0000001e-3);
  }
}

struct PeerIndex {
  const char* catalogue;
  const char* name;
  double lambda_um;
  double index;
};

// Indices from the reference figures of the sample lenses (tests/zmx/samples).
const PeerIndex kPeerIndices[] = {
    {"SCHOTT", "N-SK16", 0.4861327, 1.6275563487810216}, {"SCHOTT", "N-SK16", 0.5875618, 1.620409965080894},
    {"SCHOTT", "N-SK16", 0.6562725, 1.6172716598778427}, {"SCHOTT", "N-SF2", 0.4861327, 1.661251825696682},
    {"SCHOTT", "N-SF2", 0.5875618, 1.64768977457945},    {"SCHOTT", "N-SF2", 0.6562725, 1.642100856949545},
    {"SCHOTT", "N-LAK9", 0.4861327, 1.699789430561521},  {"SCHOTT", "N-LAK9", 0.5875618, 1.6910020663241183},
    {"SCHOTT", "N-LAK9", 0.6562725, 1.687158793213573},  {"SCHOTT", "N-BAK1", 0.4861327, 1.5794345693525775},
    {"SCHOTT", "N-BAK1", 0.5875618, 1.5725001213862162}, {"SCHOTT", "N-BALF4", 0.5875618, 1.5795593558767338},
    {"SCHOTT", "N-BK7", 0.5876, 1.5167984379050088},     {"SCHOTT", "N-BK7", 0.4861, 1.522378655770899},
    {"SCHOTT", "N-SF5", 0.4861, 1.6875028087957493},     {"SCHOTT", "N-SF5", 0.6563, 1.6666358202552622},
};

TEST(GlassTable, AgreesWithTheIndependentProgram) {
  for (const PeerIndex& peer : kPeerIndices) {
    SCOPED_TRACE(std::string(peer.name) + " at " + std::to_string(peer.lambda_um));
    const glass::Glass* g = glass::find_glass(peer.catalogue, peer.name);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(glass::refractive_index(*g, peer.lambda_um), peer.index, 1e-9 * peer.index);
  }
}

TEST(GlassTable, RangeOfTheFormula) {
  const glass::Glass* bk7 = glass::find_glass("SCHOTT", "N-BK7");
  ASSERT_NE(bk7, nullptr);
  EXPECT_TRUE(glass::holds_at(*bk7, 0.3));
  EXPECT_TRUE(glass::holds_at(*bk7, 2.5));
  EXPECT_FALSE(glass::holds_at(*bk7, 0.29));
  EXPECT_FALSE(glass::holds_at(*bk7, 2.51));
}

}  // namespace
