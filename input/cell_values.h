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

// Whether a cell reads as it looks. A blank cell (empty or white space only)
// is how a spreadsheet writes an empty cell and reads as 0: it counts as
// plain. Otherwise the text, between optional white space, must be wholly a
// number in the form a spreadsheet writes it:
//   whole numbers: an optional sign and decimal digits, within the range of
//     a 32-bit int (so "1.0" or "1e3" in a count cell is not plain: it reads
//     as 1);
//   reals: an optional sign, decimal digits with an optional "." and an
//     optional exponent (so "1,5", "12mm", "\"3\"", "inf" and "0x10" are not).
bool is_blank_cell(const char* text);
bool reads_as_plain_integer(const char* text);
bool reads_as_plain_real(const char* text);

}  // namespace input
