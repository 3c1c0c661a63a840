// asin and acos of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __ieee754_asin LENS_GLIBC_VARIANT_NAME(lens_glibc_asin)
#define __ieee754_acos LENS_GLIBC_VARIANT_NAME(lens_glibc_acos)
#include <sysdeps/ieee754/dbl-64/e_asin.c>
