// Numbers read from a cell's text, the same on every platform.
#pragma once

namespace input {

// As C's atoi on a 64-bit long: leading white space, an optional sign, decimal
// digits up to the first other byte; no digits give 0. A value beyond the
// range of int keeps its low 32 bits, as glibc's atoi does.
int cell_integer(const char* text);

// As C99 atof in the "C" locale: leading white space, an optional sign, a
// decimal number with "." as the point and an optional exponent, or the
// C99 forms "inf", "nan" and hexadecimal; no number gives 0.0.
double cell_real(const char* text);

}  // namespace input
