// sin and cos of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __sin LENS_GLIBC_VARIANT_NAME(lens_glibc_sin)
#define __cos LENS_GLIBC_VARIANT_NAME(lens_glibc_cos)
#include <sysdeps/ieee754/dbl-64/s_sin.c>
