// Optimisation barriers of the C library on x86-64 with SSE2, written the
// same way so that the compiler sees the same code.
#ifndef LENS_GLIBC_MATH_BARRIERS_H
#define LENS_GLIBC_MATH_BARRIERS_H
#define math_opt_barrier(x)                   \
  ({                                          \
    __typeof(x) __x;                          \
    __asm("" : "=x"(__x) : "0"(x));           \
    __x;                                      \
  })
#define math_force_eval(x)                    \
  do {                                        \
    __asm __volatile("" : : "x"(x));          \
  } while (0)
#endif
