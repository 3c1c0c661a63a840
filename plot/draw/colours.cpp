#include "plot/draw/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plot {

namespace {

const char* const kPalette[] = {"#1f5fbf", "#d4541c", "#2b9a3e", "#8e3fb5", "#b8860b",
                                "#c2185b", "#00838f", "#5d4037", "#546e7a", "#7cb342"};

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

std::string hex(double r, double g, double b) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
  return text;
}

}  // namespace

std::string palette_colour(int index) {
  const int count = static_cast<int>(sizeof kPalette / sizeof kPalette[0]);
  return kPalette[((index % count) + count) % count];
}

std::vector<std::string> wavelength_colours(const std::vector<double>& wavelengths_nm) {
  bool spectral = !wavelengths_nm.empty();
  for (std::size_t i = 0; i < wavelengths_nm.size() && spectral; ++i) {
    const double w = wavelengths_nm[i];
    if (!(w >= 380.0 && w <= 780.0)) spectral = false;
    for (std::size_t j = 0; j < i && spectral; ++j) {
      if (std::fabs(wavelengths_nm[j] - w) < 15.0) spectral = false;
    }
  }
  std::vector<std::string> colours;
  for (std::size_t i = 0; i < wavelengths_nm.size(); ++i) {
    if (!spectral) {
      colours.push_back(palette_colour(static_cast<int>(i)));
      continue;
    }
    double r, g, b;
    spectral_rgb(wavelengths_nm[i], r, g, b);
    // Yellow and green lines are dark enough to read on white only when
    // dimmed more than blue and red.
    const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double dim = luminance > 0.5 ? 0.72 : 0.9;
    colours.push_back(hex(r * dim, g * dim, b * dim));
  }
  return colours;
}

}  // namespace plot
