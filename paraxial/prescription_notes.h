// What a prescription says about itself in cells that the engine never
// reads: the glass after each surface (column 28 of the surface rows), and
// whether the start plane stands in front of an object at infinity (the
// label of surface 0). lens-import writes them, lens-info shows them.
#pragma once

#include <string>
#include <vector>

#include "input/prescription_cells.h"

namespace paraxial {

// Past the last index column and never read by the loader, for any NWAVE.
constexpr int kGlassColumn = input::kGlassColumn;
// The label of surface 0 when the object is at infinity.
constexpr const char* kInfinityStartLabel = "start plane, object at infinity";

struct PrescriptionNotes {
  std::vector<std::string> labels;   // column 6 of surface rows 0..NUMB-1
  std::vector<std::string> glasses;  // column 28 of the same rows
  bool object_at_infinity = false;
};

// Reads "IN_FM.txt" in the working folder for the model's NUMB surfaces.
PrescriptionNotes read_prescription_notes();

}  // namespace paraxial
