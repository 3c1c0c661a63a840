/*
 * Parses the tab-separated MTF table and PSF grid into curves and maps. Both readers go line by
 * line, drop a trailing carriage return, skip blank lines, check the cell count and append each
 * row to the newest group, opening another when the row's key differs from the previous row's.
 * Rows of one group must therefore be adjacent. Bad input ends in an exception, usually naming the
 * line.
 */
#include "plot/read/image_tables.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace plot {

namespace {

constexpr const char* kMtfHeader = "wavelength_nm\tfrequency_per_mm\ttangential\tsagittal\tdiffraction_limit";
constexpr const char* kPsfHeader = "field\twavelength_nm\ti\tj\tx_mm\ty_mm\tintensity";

// An empty cell between tabs is kept, but one after the final tab is not produced, so a row whose
// last cell is empty comes out one short and fails the callers' count check.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream split(line);
  while (std::getline(split, cell, '\t')) cells.push_back(cell);
  return cells;
}

double number_of(const std::string& text, int line) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole cell must be consumed: "1.5x" stops after 3 of 4 characters and is refused. Empty
  // text needs its own test, since 0 used would equal its size. "nan" and "inf" do pass, as
  // std::stod accepts them.
  if (text.empty() || used != text.size()) {
    throw std::runtime_error("line " + std::to_string(line) + ": \"" + text + "\" is not a number");
  }
  return value;
}

// A field number or a sample index: a whole number of at most a million in
// size, so that a damaged file cannot overflow the conversion.
int whole_number_of(const std::string& text, int line) {
  const double value = number_of(text, line);
  // The negated comparison also catches NaN, for which every ordered comparison is false.
  if (!(std::fabs(value) <= 1e6) || value != std::floor(value)) {
    throw std::runtime_error("line " + std::to_string(line) + ": \"" + text +
                             "\" is not a whole number up to a million");
  }
  return static_cast<int>(value);
}

std::string without_cr(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::vector<MtfField> read_mtf_table(const std::string& text) {
  std::vector<MtfField> fields;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = without_cr(line);
    if (line.empty()) continue;
    // A repeated header starts the next field, so several tables may follow one another in one
    // text.
    if (line == kMtfHeader) {
      fields.emplace_back();
      continue;
    }
    if (fields.empty())
      throw std::runtime_error("line 1 is not the MTF table's header \"" + std::string(kMtfHeader) + "\"");
    const std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 5) throw std::runtime_error("line " + std::to_string(number) + " has not 5 cells");
    const bool poly = cells[0] == "poly";
    const double wavelength = poly ? 0 : number_of(cells[0], number);
    std::vector<MtfCurve>& curves = fields.back().curves;
    // Wavelengths 550, 550, 650 give two curves, while 550, 650, 550 would give three. The poly
    // flag is compared too, because its stored wavelength of 0 is only a placeholder.
    if (curves.empty() || curves.back().poly != poly || curves.back().wavelength_nm != wavelength) {
      curves.emplace_back();
      curves.back().poly = poly;
      curves.back().wavelength_nm = wavelength;
    }
    MtfCurve& curve = curves.back();
    curve.frequency.push_back(number_of(cells[1], number));
    curve.tangential.push_back(number_of(cells[2], number));
    curve.sagittal.push_back(number_of(cells[3], number));
    curve.limit.push_back(number_of(cells[4], number));
  }
  if (fields.empty()) throw std::runtime_error("no MTF table");
  return fields;
}

std::vector<PsfMap> read_psf_grid(const std::string& text) {
  std::vector<PsfMap> maps;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = without_cr(line);
    if (line.empty()) continue;
    if (number == 1) {
      if (line != kPsfHeader)
        throw std::runtime_error("line 1 is not the PSF grid's header \"" + std::string(kPsfHeader) + "\"");
      continue;
    }
    const std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 7) throw std::runtime_error("line " + std::to_string(number) + " has not 7 cells");
    const int field = whole_number_of(cells[0], number);
    const double wavelength = number_of(cells[1], number);
    if (maps.empty() || maps.back().field != field || maps.back().wavelength_nm != wavelength) {
      maps.emplace_back();
      maps.back().field = field;
      maps.back().wavelength_nm = wavelength;
      // The first row of a map is taken as its corner, where i is minus the half width: i = -32
      // gives 32. The j cell is counted but not read, so the samples keep the order of the file.
      maps.back().half_width = -whole_number_of(cells[2], number);
    }
    PsfMap& map = maps.back();
    map.x.push_back(number_of(cells[4], number));
    map.y.push_back(number_of(cells[5], number));
    map.intensity.push_back(number_of(cells[6], number));
  }
  for (const PsfMap& map : maps) {
    // A half width of 32 means a side of 65 and 4225 samples. A map whose first i is positive has
    // a negative half width; it gets side 0 and is refused before the conversion to unsigned could
    // wrap.
    const std::size_t side = map.half_width < 0 ? 0 : 2 * static_cast<std::size_t>(map.half_width) + 1;
    if (side == 0 || map.intensity.size() != side * side) {
      throw std::runtime_error("the PSF grid of " + std::to_string(map.wavelength_nm) + " nm is not square");
    }
  }
  if (maps.empty()) throw std::runtime_error("no PSF samples");
  return maps;
}

}  // namespace plot
