// Where everything stands in the lens prescription "IN_FM.txt": the one map
// of its cells, used by the loader, the importer that writes sheets, the
// tools that read a sheet's notes, the robustness tools and the tests.
//
// A cell is (column, row), both from 0, as the cell grid addresses it
// (cell_grid.h). Surface k is read from row surface_row(k); the index of
// wavelength j stands in column index_column(j). Columns from
// kFirstExtensionColumn on lie past the grid's last column (the reader puts
// every field beyond it into that last column, which nothing reads), so new
// values go there, each column named by its header in kHeaderRow
// (prescription_extensions.h).
#pragma once

namespace input {

struct CellAddress {
  int column;
  int row;
};

// Scalars.
constexpr CellAddress kJobCell{0, 0};
constexpr CellAddress kScanModeCell{2, 2};
constexpr CellAddress kScanHalfCountCell{2, 3};
constexpr CellAddress kPositionHalfWidthCell{2, 4};  // SCANX
constexpr CellAddress kAngleHalfWidthCell{2, 5};     // SCANU
constexpr CellAddress kStartU0Cell{2, 6};
constexpr CellAddress kStartV0Cell{2, 7};
constexpr CellAddress kStartX0Cell{2, 8};
constexpr CellAddress kStartY0Cell{2, 9};
constexpr CellAddress kSurfaceCountCell{1, 12};      // NUMB
constexpr CellAddress kWavelengthCountCell{1, 13};   // NWAVE
constexpr CellAddress kSearchedSpacing1Cell{3, 13};  // DI1
constexpr CellAddress kSearchedSpacing2Cell{4, 13};  // DI2

// Rows.
constexpr int kHeaderRow = 14;  // column titles; the extension columns' names
constexpr int kWavelengthRow = 15;
constexpr int kWeightRow = 16;
constexpr int kFirstSurfaceRow = 17;
constexpr int surface_row(int k) { return kFirstSurfaceRow + k; }

// Columns of a surface row.
constexpr int kNumberColumn = 0;  // the surface's number, for the reader of the sheet
constexpr int kKindColumn = 1;
constexpr int kCurvatureColumn = 2;
constexpr int kSpacingColumn = 3;
constexpr int kDecentreXColumn = 4;  // SX
constexpr int kDecentreYColumn = 5;  // SY
constexpr int kTagColumn = 6;
constexpr int kLinkColumn = 7;
constexpr int kFirstIndexColumn = 8;  // NTAB[j][k]; WAVE[j], WGT[j] above it
constexpr int index_column(int j) { return kFirstIndexColumn + j; }
constexpr int kGlassColumn = 28;  // a glass name for lens-info, never read by the engine

// The columns read into the grid, and the first one past them.
constexpr int kGridColumns = 30;
constexpr int kFirstExtensionColumn = kGridColumns;

}  // namespace input
