// The C library raises the underflow flag for tiny results here; the flag is
// never read, and the returned values do not depend on it.
#ifndef LENS_GLIBC_MATH_UNDERFLOW_H
#define LENS_GLIBC_MATH_UNDERFLOW_H
#define math_check_force_underflow(x) ((void)0)
#define math_check_force_underflow_nonneg(x) ((void)0)
#define math_check_force_underflow_complex(x) ((void)0)
#endif
