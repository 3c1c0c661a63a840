// Refractive index of a table glass at one wavelength.
#pragma once

#include "glass/glass_table.h"

namespace glass {

// The glass's formula evaluated at lambda_um (micrometres), left to right as
// the table's README writes it. Not a number when the coefficient count
// does not fit the formula. The caller checks the wavelength range.
double refractive_index(const Glass& glass, double lambda_um);

// Whether lambda_um lies inside the range where the formula holds.
bool holds_at(const Glass& glass, double lambda_um);

}  // namespace glass
