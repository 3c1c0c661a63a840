// log of the C library, one build variant (LENS_GLIBC_VARIANT).
#define __log LENS_GLIBC_VARIANT_NAME(lens_glibc_log)
#include <sysdeps/ieee754/dbl-64/e_log.c>
