// Which operations the C library's generic code leaves to compiler builtins
// on x86-64: for the functions compiled here, min and max are written out.
#ifndef LENS_GLIBC_MATH_USE_BUILTINS_H
#define LENS_GLIBC_MATH_USE_BUILTINS_H
#define USE_FMAX_BUILTIN 0
#define USE_FMIN_BUILTIN 0
#endif
