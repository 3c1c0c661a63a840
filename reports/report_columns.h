// The column headers of the reports, for the jobs that write them and for
// the tools that read them back. Cells are separated by tabs; a header is
// written with a line end after it.
#pragma once

namespace reports {

// Job 1: every ray table, and the rows of a spot diagram.
constexpr const char* kRayTableHeader = "i\t1/R(i)\tZ(i)\tX(i)\tU(i)\tY(i)\tV(i)";
constexpr const char* kSpotHeader = "No\tU(i)\tV(i)\tX(i)\tY(i)";

// Job 4: the x-fan and the y-fan.
constexpr const char* kXFanHeader = "U[0]\tX[NUMB-1]\tU[NUMB-1]\tAB";
constexpr const char* kYFanHeader = "V[0]\tY[NUMB-1]\tV[NUMB-1]\tAB";

// Jobs 2, 3, 5, 6: "No", the searched spacings ("D1", "D2"), these five,
// then one "<prefix>(<i>)" per variable ("1/R" or "D"), each cell ended by
// a tab.
constexpr const char* kRowNumberColumn = "No";
constexpr const char* kSearchedSpacingColumns[] = {"D1", "D2"};
constexpr const char* kStatisticColumns[] = {"E", "Xa", "Xs", "Ya", "Ys"};
constexpr const char* kCurvatureVariablePrefix = "1/R";  // jobs 2, 5, 6
constexpr const char* kSpacingVariablePrefix = "D";      // job 3

}  // namespace reports
