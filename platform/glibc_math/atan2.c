// atan2 of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __ieee754_atan2 LENS_GLIBC_VARIANT_NAME(lens_glibc_atan2)
#include <sysdeps/ieee754/dbl-64/e_atan2.c>
