// The optical glass table, compiled in from data/glass/glasses.tsv: current
// catalogue glasses of several makers with their dispersion formulas.
#pragma once

namespace glass {

// Dispersion formulas, with lambda in micrometres (index relative to air).
constexpr int kSellmeier = 2;    // c0 B1 C1 B2 C2 B3 C3 (a few: B4 C4)
constexpr int kPowerSeries = 3;  // A k1 p1 k2 p2 ...

struct Glass {
  const char* catalogue;  // maker, upper case ("SCHOTT"), or "MATERIAL"
  const char* name;       // unique within its catalogue
  int formula;
  double lambda_min_um;  // range where the formula holds
  double lambda_max_um;
  const double* coefficients;
  int coefficient_count;
  double nd;  // check columns: index at 587.5618 nm, Abbe number
  double vd;
};

// The whole table, in the file's order (by catalogue, then name).
const Glass* glass_table();
int glass_count();

}  // namespace glass
