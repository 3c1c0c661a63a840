// The one number formatter of the pictures: labels, captions and the
// coordinates of the SVG text all come from here.
#pragma once

#include <string>

namespace plot {

// A number as printf writes it with `pattern` (one conversion of a double).
std::string format_number(const char* pattern, double value);

// A coordinate as the document prints it: at most three decimals, no
// trailing zeros, never "-0". Only for finite values.
std::string svg_number(double value);

// `value` with `decimals` digits after the point ("%.*f").
std::string fixed_number(double value, int decimals);

}  // namespace plot
