// tan of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __tan LENS_GLIBC_VARIANT_NAME(lens_glibc_tan)
#include <sysdeps/ieee754/dbl-64/s_tan.c>
