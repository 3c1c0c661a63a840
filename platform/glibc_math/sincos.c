// sincos of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __sincos LENS_GLIBC_VARIANT_NAME(lens_glibc_sincos)
#include <sysdeps/ieee754/dbl-64/s_sincos.c>
