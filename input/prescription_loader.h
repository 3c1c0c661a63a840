// The lens prescription "IN_FM.txt": a sheet of 30 columns by 120 rows with
// cells of 80 bytes, read on every command "1".
//
// The cells it reads are named in prescription_cells.h: JOB, SCANMODE, NSCAN,
// SCANX, SCANU, the start ray U0[0] V0[0] X0[0] Y0[0], NUMB (at most 100),
// NWAVE (at most 20), DI1, DI2, WAVE[j] and WGT[j], and per surface row KIND,
// CURV, D, SX, SY, TAG, LINK and NTAB[j][k].
#pragma once

#include "input/prescription_cells.h"

namespace input {

constexpr const char* kPrescriptionFile = "IN_FM.txt";
constexpr int kPrescriptionColumns = kGridColumns;
constexpr int kPrescriptionRows = 120;
constexpr int kPrescriptionCellWidth = 80;

// Reads the prescription into the model, then numbers the variable surfaces.
void load_prescription();

// Sets VARIDX of every surface whose label starts with "V" and counts NVAR.
void number_variable_surfaces();

}  // namespace input
