// How the engine reads a sheet, restated independently of the engine's own
// code, so that the checker can say what a report must look like for any
// bytes a front end might save.
//
// The tokenizer fills a fixed grid of columns x rows cells of `width` bytes
// (terminator included): tabs advance the column, newlines the row,
// carriage returns are dropped wherever they stand, and the three counters
// are clamped to the last column, the last row and the last byte of a cell
// before every byte. Cell texts are C strings: a NUL byte ends the text.
#pragma once

#include <string>
#include <vector>

namespace robustness {

class SheetGrid {
 public:
  SheetGrid(int columns, int rows, int width);

  // Fills the grid from the bytes of a file, as the loaders read it.
  void read(const std::string& bytes);

  // The text of a cell up to its first NUL; "" outside the grid.
  std::string text(int column, int row) const;
  // atoi and atof of the cell text, with the C library's semantics.
  int integer(int column, int row) const;
  double real(int column, int row) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  char* cell(int column, int row) { return &bytes_[(static_cast<std::size_t>(row) * columns_ + column) * width_]; }
  const char* cell(int column, int row) const {
    return &bytes_[(static_cast<std::size_t>(row) * columns_ + column) * width_];
  }

  int columns_;
  int rows_;
  int width_;
  std::vector<char> bytes_;
};

// The C library's atoi on an LP64 system: strtol's value, saturated to the
// range of long, then reduced to its low 32 bits.
int c_atoi(const char* text);
double c_atof(const char* text);

// The two input sheets, with the values the engine takes from them.
struct Prescription {
  bool readable = true;  // false: the file could not be read, every cell is empty
  int JOB = 0;
  int SCANMODE = 0;
  int NSCAN = 0;
  double SCANX = 0, SCANU = 0, U0 = 0, V0 = 0, X0 = 0, Y0 = 0;
  int NUMB_read = 0;  // as written in the sheet
  int NUMB = 0;       // after the upper limit of 100
  int NWAVE_read = 0;
  int NWAVE = 0;  // after the upper limit of 20
  int DI1 = 0, DI2 = 0;
  std::vector<int> KIND;
  std::vector<double> CURV, D;
  std::vector<std::string> TAG;  // at most 100 bytes, as the loader copies it
  std::vector<int> LINK;
  std::vector<double> WAVE, WGT;
  std::vector<std::vector<double>> NTAB;  // [wavelength][surface]
  int NVAR = 0;                           // "V" labels among surfaces 0..NUMB-1
};

struct Settings {
  bool readable = true;
  int NITER = 0;
  double DELTA = 0;
  int NRAY_read = 0;
  int NRAY = 0;  // after the upper limit of 101
  double WPOS = 0, WANG = 0;
  int NINNER = 0;
  int NLINE = 0;
  double DSTEP = 0;
  // Rows 15.. of the rays actually read (at most 101), with their start
  // values X0, Y0, U0, V0.
  std::vector<std::vector<double>> rays;
};

constexpr int kPrescriptionColumns = 30, kPrescriptionRows = 120, kPrescriptionWidth = 80;
constexpr int kSettingsColumns = 25, kSettingsRows = 150, kSettingsWidth = 100;
constexpr int kNumbLimit = 100, kNwaveLimit = 20, kNrayLimit = 101;

Prescription read_prescription(const std::string& bytes, bool readable);
Settings read_settings(const std::string& bytes, bool readable);

}  // namespace robustness
