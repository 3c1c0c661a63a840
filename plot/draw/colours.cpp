#include "plot/draw/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace plot {

namespace {

// The least sum of the three channel differences (0..255 each) between two
// spectral colours; nearer ones give way to the palette.
constexpr int kLeastColourDistance = 48;

// Twenty, as many as a prescription has wavelengths at most; the second ten
// are darker or lighter neighbours of the first.
const char* const kPalette[] = {"#1f5fbf", "#d4541c", "#2b9a3e", "#8e3fb5", "#b8860b", "#c2185b", "#00838f",
                                "#5d4037", "#546e7a", "#7cb342", "#0d2f6e", "#f28e2b", "#0b5d1e", "#c490e4",
                                "#6b5200", "#f06292", "#4dd0e1", "#a1887f", "#263238", "#33691e"};

// Approximate sRGB of a visible wavelength, full brightness.
void spectral_rgb(double nm, double& r, double& g, double& b) {
  r = g = b = 0.0;
  if (nm < 440) {
    r = (440 - nm) / 60;
    b = 1;
  } else if (nm < 490) {
    g = (nm - 440) / 50;
    b = 1;
  } else if (nm < 510) {
    g = 1;
    b = (510 - nm) / 20;
  } else if (nm < 580) {
    r = (nm - 510) / 70;
    g = 1;
  } else if (nm < 645) {
    r = 1;
    g = (645 - nm) / 65;
  } else {
    r = 1;
  }
}

struct Rgb {
  int r, g, b;  // 0..255
};

Rgb rgb(double r, double g, double b) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return {byte(r), byte(g), byte(b)};
}

std::string hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// The spectral colour of a visible wavelength, dimmed to read on white:
// yellow and green lines only when dimmed more than blue and red.
Rgb dimmed_spectral(double nm) {
  double r, g, b;
  spectral_rgb(nm, r, g, b);
  const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double dim = luminance > 0.5 ? 0.72 : 0.9;
  return rgb(r * dim, g * dim, b * dim);
}

// Two colours that the eye tells apart as lines: beyond 645 nm, for one,
// every wavelength is the same red.
bool far_apart(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) >= kLeastColourDistance;
}

}  // namespace

std::string palette_colour(int index) {
  const int count = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);
  return kPalette[((index % count) + count) % count];
}

std::vector<std::string> wavelength_colours(const std::vector<double>& wavelengths_nm) {
  std::vector<std::string> colours;
  std::vector<Rgb> spectral;
  bool distinct = !wavelengths_nm.empty();
  for (std::size_t i = 0; i < wavelengths_nm.size() && distinct; ++i) {
    const double w = wavelengths_nm[i];
    distinct = w >= 380.0 && w <= 780.0;
    if (distinct) spectral.push_back(dimmed_spectral(w));
    for (std::size_t j = 0; j < i && distinct; ++j) distinct = far_apart(spectral[i], spectral[j]);
  }
  for (std::size_t i = 0; i < wavelengths_nm.size(); ++i) {
    colours.push_back(distinct ? hex(spectral[i]) : palette_colour(static_cast<int>(i)));
  }
  return colours;
}

}  // namespace plot
