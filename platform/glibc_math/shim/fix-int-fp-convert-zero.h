// Converting the integer 0 to floating point gives +0 on x86-64.
#ifndef LENS_GLIBC_FIX_INT_FP_CONVERT_ZERO_H
#define LENS_GLIBC_FIX_INT_FP_CONVERT_ZERO_H
#define FIX_INT_FP_CONVERT_ZERO 0
#endif
