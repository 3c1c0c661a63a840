// atan of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __atan LENS_GLIBC_VARIANT_NAME(lens_glibc_atan)
#include <sysdeps/ieee754/dbl-64/s_atan.c>
