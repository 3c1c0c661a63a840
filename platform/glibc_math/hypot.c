// hypot of the C library. It has one build on x86-64 (no variants), without
// fused multiply-add, as in the C library.
#define __hypot lens_glibc_hypot
#include <sysdeps/ieee754/dbl-64/e_hypot.c>
