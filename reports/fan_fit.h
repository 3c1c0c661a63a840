// Least-squares polynomial of degree 6 through one aberration fan.
#pragma once

namespace reports {

constexpr int kFanFitDegree = 6;

// Fits ABV[0..2*nscan] against t = i/nscan, i = -nscan..nscan, through the
// 7x7 normal equations of the power sums. Afterwards SOL[m+1] of the linear
// system is the coefficient of t^m, m = 0..kFanFitDegree. nscan must not
// exceed 50.
void fit_fan_polynomial(int nscan);

}  // namespace reports
