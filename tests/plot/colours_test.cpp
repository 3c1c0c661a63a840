// Wavelength colours: spectral where the eye tells them apart, the fixed
// palette otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "plot/draw/colours.h"

namespace {

using plot::palette_colour;
using plot::wavelength_colours;

// Colours the fixed palette gives to the indices 0 to count - 1, in that order, so comparing a
// result with this list checks the order as well as the colours.
std::vector<std::string> palette(std::size_t count) {
  std::vector<std::string> colours;
  for (std::size_t i = 0; i < count; ++i) colours.push_back(palette_colour(static_cast<int>(i)));
  return colours;
}

TEST(WavelengthColours, SpectralOnlyWhereEveryColourIsItsOwn) {
  const struct {
    const char* name;
    std::vector<double> nm;
    bool spectral;
  } cases[] = {
      {"F, d, C lines", {486.1, 587.6, 656.3}, true},
      {"one wavelength", {587.6}, true},
      {"two reds beyond 645 nm", {587.6, 656.3, 706.5}, false},
      {"two greens 10 nm apart", {530.0, 540.0}, false},
      {"infrared", {587.6, 1014.0}, false},
      {"ultraviolet", {365.0, 587.6}, false},
      {"not a number", {587.6, NAN}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> colours = wavelength_colours(c.nm);
    ASSERT_EQ(colours.size(), c.nm.size());
    // A spectral result has to differ from the palette list in at least one place and hold no
    // repeats; any other result must equal the palette list entry by entry.
    if (c.spectral) {
      EXPECT_NE(colours, palette(c.nm.size()));
      EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), colours.size());
    } else {
      EXPECT_EQ(colours, palette(c.nm.size()));
    }
  }
  // As many wavelengths as a prescription may have, each its own colour.
  const std::vector<std::string> twenty = wavelength_colours(std::vector<double>(20, 1000.0));
  // A set drops repeats, so 20 entries mean that even twenty equal wavelengths got twenty
  // different colours.
  EXPECT_EQ(std::set<std::string>(twenty.begin(), twenty.end()).size(), 20u);

  // Blue rays are blue and red rays red.
  const std::vector<std::string> fdc = wavelength_colours({486.1, 587.6, 656.3});
  // Reads two hex digits after the leading sign: c = 0 is red, 2 is blue. For "#1a2b3c", c = 2
  // starts at position 5 and gives 3c, which is 60.
  auto channel = [](const std::string& colour, int c) { return std::stoi(colour.substr(1 + 2 * c, 2), nullptr, 16); };
  EXPECT_GT(channel(fdc[0], 2), channel(fdc[0], 0)) << fdc[0];
  EXPECT_GT(channel(fdc[2], 0), channel(fdc[2], 2)) << fdc[2];
}

}  // namespace
