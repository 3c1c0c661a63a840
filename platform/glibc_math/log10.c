// log10 of the C library. It has one build, which calls the chosen variant of
// log, as in the C library.
#define __ieee754_log10 lens_glibc_log10
#define __ieee754_log log
#include <sysdeps/ieee754/dbl-64/e_log10.c>
