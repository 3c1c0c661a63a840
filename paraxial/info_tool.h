// lens-info: the first-order data of the prescription in a folder.
#pragma once

#include <cstdio>
#include <string>

namespace paraxial {

// Exit statuses.
constexpr int kInfoPrinted = 0;
constexpr int kInfoRefused = 1;    // no readable prescription with surfaces and wavelengths
constexpr int kInfoWrongCall = 2;  // unknown option, DIR cannot be entered, output cannot be written

// The whole tool: arguments as main gets them; prints to `out`, messages
// (each prefixed "lens-info: ") to `err`.
int run_lens_info(int argc, char** argv, std::FILE* out, std::FILE* err);

// Field points of --fields: --steps N gives N + 1 of them.
constexpr int kDefaultFieldSteps = 10;
constexpr int kMaxFieldSteps = 10000;

// The table for the prescription now in the engine's model, with the label
// (column 6) and the glass (column 28) of each surface from the grid.
void print_first_order(std::FILE* out, bool tsv);

// The field curves (chief-ray and paraxial heights, distortion, foci,
// lateral colour) for steps + 1 points from the axis to the largest field.
void print_field_curves(std::FILE* out, bool tsv, int steps);

}  // namespace paraxial
