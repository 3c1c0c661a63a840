// Byte order of x86-64, with the word-order names that the C library's own
// <endian.h> adds for its math functions.
#ifndef LENS_GLIBC_MATH_ENDIAN_H
#define LENS_GLIBC_MATH_ENDIAN_H
#define __LITTLE_ENDIAN 1234
#define __BIG_ENDIAN 4321
#define __BYTE_ORDER __LITTLE_ENDIAN
#define __FLOAT_WORD_ORDER __BYTE_ORDER
#undef BIG_ENDI
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0
#endif
