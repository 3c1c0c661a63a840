// Included before every translation unit of the C library's math functions
// compiled for Windows: the few compiler and library conventions that those
// sources expect from their own build, restated for a freestanding build.
#ifndef LENS_GLIBC_MATH_PRELUDE_H
#define LENS_GLIBC_MATH_PRELUDE_H

#include <errno.h>

#ifndef __always_inline
#define __always_inline __inline __attribute__((__always_inline__))
#endif
#ifndef __glibc_likely
#define __glibc_likely(cond) __builtin_expect((cond), 1)
#define __glibc_unlikely(cond) __builtin_expect((cond), 0)
#endif
#define attribute_hidden
#define __set_errno(value) (errno = (value))
#define strong_alias(name, aliasname)

// Every public name of one build variant carries that variant's suffix, so
// that the three variants (plain SSE2, FMA with AVX2, FMA4) live side by side
// and the dispatcher picks one at run time, as the C library does.
#define LENS_GLIBC_JOIN2(a, b) a##_##b
#define LENS_GLIBC_JOIN(a, b) LENS_GLIBC_JOIN2(a, b)
#define LENS_GLIBC_VARIANT_NAME(name) LENS_GLIBC_JOIN(name, LENS_GLIBC_VARIANT)

#endif
