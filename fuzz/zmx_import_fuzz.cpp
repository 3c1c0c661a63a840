// Fuzzes the .zmx reader and the conversion to a prescription: the bytes of
// one input are a lens file, decoded, read and converted as lens-import does,
// and the sheet is made of whatever imports. All of it happens in memory, so
// the target writes nothing to disk.
//
// AddressSanitizer and UndefinedBehaviorSanitizer catch what goes wrong in
// memory; the checks below catch a lens that imports but that the engine
// could not read back: a number that is not finite, a row without an index
// for every wavelength, a sheet whose lines differ in width.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zmx/conversion.h"
#include "zmx/lens_file.h"
#include "zmx/prescription_sheet.h"
#include "zmx/text_decoding.h"

namespace {

using fuzz::fail;

void check_prescription(const zmx::Prescription& p) {
  if (p.surfaces.size() < 2) fail("a lens imports with fewer than two surfaces");
  if (p.wavelengths_nm.empty() || p.weights.size() != p.wavelengths_nm.size()) {
    fail("a lens imports without a weight for every wavelength");
  }
  for (const double w : p.wavelengths_nm) {
    if (!std::isfinite(w) || w <= 0) fail("a wavelength is not a positive number");
  }
  const double ray[] = {p.scan_x, p.scan_u, p.u0, p.v0, p.x0, p.y0};
  for (const double v : ray) {
    if (!std::isfinite(v)) fail("the central ray or the scan is not finite");
  }
  for (const zmx::SheetSurface& s : p.surfaces) {
    if (!std::isfinite(s.curvature) || !std::isfinite(s.spacing)) fail("a curvature or spacing is not finite");
    if (s.indices.size() != p.wavelengths_nm.size()) fail("a surface lacks an index for a wavelength");
    for (const double n : s.indices) {
      if (!std::isfinite(n) || n == 0) fail("an index is zero or not finite");
    }
  }
}

// Every line of the sheet holds the same number of cells and ends in CR LF.
void check_sheet(const std::string& sheet) {
  std::size_t tabs_in_first = std::string::npos;
  std::size_t tabs = 0;
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    if (sheet[i] == '\t') ++tabs;
    if (sheet[i] != '\n') continue;
    if (i == 0 || sheet[i - 1] != '\r') fail("a line of the sheet does not end in CR LF");
    if (tabs_in_first == std::string::npos) tabs_in_first = tabs;
    if (tabs != tabs_in_first) fail("the sheet's lines differ in width");
    tabs = 0;
  }
  if (sheet.empty() || sheet.back() != '\n') fail("the sheet does not end in a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zmx::DecodedText decoded = zmx::decode_lens_text(std::string(reinterpret_cast<const char*>(data), size));
  if (!decoded.problem.empty()) return 0;
  const zmx::ReadResult read = zmx::read_lens_file(decoded.text);
  if (!read.problems.empty()) return 0;
  // The central ray on the axis, and at the first field, as --field 1 sets it.
  for (const int field : {0, 1}) {
    zmx::ImportOptions options;
    options.field = field;
    const zmx::Conversion conversion = zmx::convert_lens(read.lens, options);
    if (!conversion.problems.empty()) continue;
    check_prescription(conversion.prescription);
    check_sheet(zmx::prescription_sheet(conversion.prescription, "fuzz.zmx"));
  }
  return 0;
}
