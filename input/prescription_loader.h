// The lens prescription "IN_FM.txt": a sheet of 30 columns by 120 rows with
// cells of 80 bytes, read on every command "1".
//
// Cell map (column, row):
//   (0,0) JOB        (2,2) SCANMODE  (2,3) NSCAN  (2,4) SCANX  (2,5) SCANU
//   (2,6) U0[0]      (2,7) V0[0]     (2,8) X0[0]  (2,9) Y0[0]
//   (1,12) NUMB (at most 100)   (1,13) NWAVE (at most 20)
//   (3,13) DI1       (4,13) DI2
//   (8+j,15) WAVE[j] (8+j,16) WGT[j]
//   row 17+k, surface k: (1) KIND (2) CURV (3) D (4) SX (5) SY (6) TAG
//                        (7) LINK (8+j) NTAB[j][k]
#pragma once

namespace input {

constexpr const char* kPrescriptionFile = "IN_FM.txt";
constexpr int kPrescriptionColumns = 30;
constexpr int kPrescriptionRows = 120;
constexpr int kPrescriptionCellWidth = 80;

// Reads the prescription into the model, then numbers the variable surfaces.
void load_prescription();

// Sets VARIDX of every surface whose label starts with "V" and counts NVAR.
void number_variable_surfaces();

}  // namespace input
