// Choosing a glass by name and catalogue order, and the nearest names of a
// glass that the table does not hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glass/catalogue_search.h"

namespace {

struct Choice {
  const char* name;
  std::vector<std::string> order;
  const char* expected;  // "NAME (CATALOGUE)", or "" for none
};

TEST(CatalogueSearch, ChoosesByTheFileOrder) {
  const Choice cases[] = {
      {"SF5", {"SCHOTT", "INFRARED", "MISC"}, "SF5 (SCHOTT)"},
      {"SF5", {"HIKARI", "SCHOTT"}, "SF5 (HIKARI)"},
      {"sf5", {"SCHOTT"}, "SF5 (SCHOTT)"},  // file names in any case
      {"SF5", {"OHARA"}, ""},               // shared, and no listed maker holds it
      {"SF5", {}, ""},
      {"SILICA", {"SCHOTT"}, "SILICA (MATERIAL)"},  // only one catalogue holds it
      {"N-BK7", {"OHARA"}, "N-BK7 (SCHOTT)"},
      {"BK7", {"SCHOTT"}, ""},  // not in the table
      {"", {"SCHOTT"}, ""},
  };
  for (const Choice& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const glass::Glass*> candidates;
    const glass::Glass* chosen = glass::choose_glass(c.name, c.order, candidates);
    EXPECT_EQ(chosen != nullptr ? glass::describe(*chosen) : std::string(), c.expected);
  }
}

TEST(CatalogueSearch, CatalogueNamesMayCarryASuffix) {
  EXPECT_TRUE(glass::catalogue_matches("SUMITA_AUG2011", "SUMITA"));
  EXPECT_TRUE(glass::catalogue_matches("schott", "SCHOTT"));
  EXPECT_FALSE(glass::catalogue_matches("SUMITAX", "SUMITA"));
  EXPECT_FALSE(glass::catalogue_matches("SUMIT", "SUMITA"));
  std::vector<const glass::Glass*> candidates;
  const glass::Glass* chosen = glass::choose_glass("K-BK7", {"SUMITA_AUG2011"}, candidates);
  ASSERT_NE(chosen, nullptr);
  EXPECT_STREQ(chosen->catalogue, "SUMITA");
}

TEST(CatalogueSearch, NearestNamesPutTheContainingNamesFirst) {
  const std::vector<const glass::Glass*> nearest = glass::nearest_glasses("BK7", {"SCHOTT"}, 3);
  ASSERT_EQ(nearest.size(), 3u);
  EXPECT_EQ(glass::describe(*nearest[0]), "N-BK7 (SCHOTT)");
  for (const glass::Glass* g : nearest) EXPECT_NE(std::string(g->name).find("BK7"), std::string::npos);
}

TEST(CatalogueSearch, NearestNamesOfAnEmptyOrOddName) {
  EXPECT_EQ(glass::nearest_glasses("", {}, 4).size(), 4u);
  EXPECT_EQ(glass::nearest_glasses("QQQQQQQQQQQQQQQQQQQQ", {}, 2).size(), 2u);
  EXPECT_TRUE(glass::nearest_glasses("BK7", {}, 0).empty());
}

}  // namespace
