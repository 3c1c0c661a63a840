// pow of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __pow LENS_GLIBC_VARIANT_NAME(lens_glibc_pow)
#include <sysdeps/ieee754/dbl-64/e_pow.c>
