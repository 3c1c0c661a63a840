// "OUT_FM.txt": the prescription an optimisation started from, carrying the
// lens the optimisation left.
//
// After jobs 2, 3, 5 and 6 the engine writes the bytes of "IN_FM.txt" as it
// read them, except the curvature and spacing cells of every surface whose
// value the job changed (its variables, its pick-ups, the searched spacings):
// those hold the model's value as the shortest text that reads back as the
// same double. Copying the file over "IN_FM.txt" therefore loads the lens the
// job left, bit for bit. The file is written whole or not at all
// (platform/replacing_file.h); a failure leaves an earlier one as it was.
#pragma once

#include <cstddef>
#include <string>

#include "input/prescription_cells.h"
#include "optics/optical_model.h"

namespace input {

constexpr const char* kOptimisedPrescriptionFile = "OUT_FM.txt";

// The curvatures and spacings as the prescription gave them: taken from the
// model right after load_prescription, before the job runs.
struct StartingLens {
  int surfaces = 0;
  double curvature[optics::kMaxSurfaces] = {};
  double spacing[optics::kMaxSurfaces] = {};
};

StartingLens starting_lens();

// Writes "OUT_FM.txt" from "IN_FM.txt" and the model. False, with one line on
// standard error, when "IN_FM.txt" no longer reads as `start` (it was
// replaced during the job) or the file cannot be written.
bool write_optimised_prescription(const StartingLens& start);

// One cell to rewrite: (column, row) as the cell grid counts them.
struct CellEdit {
  int column;
  int row;
  std::string text;
};

// `bytes` with each edited cell's field replaced by its text and every other
// byte kept; a row or field that the file lacks is added (empty fields, line
// ends as the file's first line ends them).
std::string replace_cells(const std::string& bytes, const CellEdit* edits, int count);

// The shortest text that reads back (as cell_real reads it) as `value`;
// not-a-number as "nan", which reads back as not-a-number.
std::string shortest_real_text(double value);

}  // namespace input
