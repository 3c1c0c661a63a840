// A sequential .zmx lens file, read into plain data: the keywords that an
// import needs, as the file gives them (lens units, wavelengths in µm).
// Unknown keywords are skipped, as every reader of the format does.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zmx {

constexpr int kMaxFileSurfaces = 100;       // the engine's NUMB
constexpr std::size_t kMaxNameLength = 40;  // glass and catalogue names
constexpr std::size_t kMaxLineLength = 65536;
constexpr int kMaxParameter = 20;  // PARM numbers read: 1..20

struct LensSurface {
  int number = 0;                 // SURF n
  int line = 0;                   // line of the SURF keyword
  std::string type = "STANDARD";  // also when no TYPE line is given
  bool has_curvature = false;
  double curvature = 0;  // 1 / lens unit
  bool has_spacing = false;
  bool spacing_infinite = false;  // DISZ INFINITY
  double spacing = 0;             // lens units
  std::string glass;              // GLAS name; empty: air
  int glass_pickup = -1;          // GLAS name 2 s: the glass of surface s
  double conic = 0;               // CONI
  // PARM n v, n from 1: even asphere r^(2n) terms, odd asphere r^n terms,
  // the focal length of a paraxial surface (1), coordinate-break data.
  std::map<int, double> parameters;
  bool stop = false;
  bool has_semi_diameter = false;
  double semi_diameter = 0;  // DIAM, lens units
  std::string comment;       // COMM
};

enum class ApertureKind { None, EntrancePupilDiameter, FNumber, ObjectNA, FloatingStop };

struct LensFile {
  std::string name;
  std::string mode;  // MODE; empty when absent (sequential)
  std::string unit = "MM";
  ApertureKind aperture = ApertureKind::None;
  double aperture_value = 0;
  int aperture_flag = 0;
  int field_type = 0;  // FTYP 0 angle, 1 object height, 2 paraxial and 3 real image height
  bool telecentric = false;
  int field_count = -1;  // FTYP's counts; -1 when absent
  int wave_count = -1;
  std::vector<double> x_fields;
  std::vector<double> y_fields;
  std::map<int, double> wavelengths_um;  // WAVM i (or WAVL position), from 1
  std::map<int, double> weights;
  int primary = 1;                      // PWAV
  std::vector<std::string> catalogues;  // GCAT
  std::vector<LensSurface> surfaces;
};

struct ReadResult {
  LensFile lens;
  std::vector<std::string> problems;  // each one line; reading stops at a hostile one
};

// Reads the decoded text of a lens file.
ReadResult read_lens_file(const std::string& text);

// A number token as the format writes it ("0.", "-1.2E-3", "+5"); false for
// anything else, and for infinities and not-a-number.
bool parse_number(const std::string& token, double& value);

}  // namespace zmx
