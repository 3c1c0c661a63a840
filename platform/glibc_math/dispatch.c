// The engine's math functions: sin, cos, sincos, tan, atan, atan2, asin,
// acos, pow, hypot, log and log10, compiled from the GNU C library's own sources so that every
// result equals, bit for bit, the one the system's GNU C library gives.
// On Windows, whose C runtimes round differently in the last bit (a last-bit
// difference shows in the reports), they make the reports equal Linux's. On
// Linux they are the same code as the system's, without the rounding-mode
// guard at every call (shim/fenv_private.h).
//
// The GNU C library has three builds of each function on x86-64 and chooses
// one when a program starts: FMA (when the processor has FMA and AVX2), FMA4
// (when it has FMA4), else the plain SSE2 build (its AVX build is the same
// code with other instruction encodings). Their results differ in rare last
// bits; the same choice here keeps Windows equal to Linux on every machine.
//
// These definitions replace the C runtime's functions of the same names at
// link time.
#include <errno.h>
#include <stdint.h>

#define LENS_GLIBC_DECLARE(variant)                                          \
  double lens_glibc_sin_##variant(double);                                   \
  double lens_glibc_cos_##variant(double);                                   \
  void lens_glibc_sincos_##variant(double, double*, double*);                \
  double lens_glibc_tan_##variant(double);                                   \
  double lens_glibc_atan_##variant(double);                                  \
  double lens_glibc_atan2_##variant(double, double);                         \
  double lens_glibc_asin_##variant(double);                                  \
  double lens_glibc_acos_##variant(double);                                  \
  double lens_glibc_pow_##variant(double, double);                           \
  double lens_glibc_log_##variant(double);

LENS_GLIBC_DECLARE(sse2)
LENS_GLIBC_DECLARE(fma)
LENS_GLIBC_DECLARE(fma4)
double lens_glibc_log10(double);
double lens_glibc_hypot(double, double);

enum { VARIANT_UNKNOWN, VARIANT_SSE2, VARIANT_FMA, VARIANT_FMA4 };

static int variant = VARIANT_UNKNOWN;

// The C library's rule: FMA with AVX2 first, then FMA4, else SSE2. GCC's
// feature tests count AVX, AVX2, FMA and FMA4 only when the operating system
// saves the AVX registers, as the C library's "usable" features do.
static int choose_variant(void) {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("fma") && __builtin_cpu_supports("avx2")) return VARIANT_FMA;
  if (__builtin_cpu_supports("fma4")) return VARIANT_FMA4;
  return VARIANT_SSE2;
}

static inline int current_variant(void) {
  // Every thread computes the same answer, so a race here is harmless.
  int chosen = __atomic_load_n(&variant, __ATOMIC_RELAXED);
  if (chosen == VARIANT_UNKNOWN) {
    chosen = choose_variant();
    __atomic_store_n(&variant, chosen, __ATOMIC_RELAXED);
  }
  return chosen;
}

// For the tests that compare the builds: the variant in use (1 SSE2, 2 FMA,
// 3 FMA4), and a way to use another one (which the processor must have).
int lens_glibc_math_variant(void);
void lens_glibc_math_use_variant(int chosen);
int lens_glibc_math_variant(void) { return current_variant(); }
void lens_glibc_math_use_variant(int chosen) { __atomic_store_n(&variant, chosen, __ATOMIC_RELAXED); }

#define LENS_GLIBC_DISPATCH(name, arguments)                        \
  switch (current_variant()) {                                      \
    case VARIANT_FMA: return lens_glibc_##name##_fma arguments;     \
    case VARIANT_FMA4: return lens_glibc_##name##_fma4 arguments;   \
    default: return lens_glibc_##name##_sse2 arguments;             \
  }

double sin(double x) { LENS_GLIBC_DISPATCH(sin, (x)) }
double cos(double x) { LENS_GLIBC_DISPATCH(cos, (x)) }
double tan(double x) { LENS_GLIBC_DISPATCH(tan, (x)) }
double atan(double x) { LENS_GLIBC_DISPATCH(atan, (x)) }
// The C library's public atan2 wraps this one, only to set errno when the
// result underflows to zero.
double atan2(double y, double x) {
  double z;
  switch (current_variant()) {
    case VARIANT_FMA: z = lens_glibc_atan2_fma(y, x); break;
    case VARIANT_FMA4: z = lens_glibc_atan2_fma4(y, x); break;
    default: z = lens_glibc_atan2_sse2(y, x); break;
  }
  if (z == 0.0 && y != 0.0 && __builtin_isfinite(x)) errno = ERANGE;
  return z;
}
double hypot(double x, double y) { return lens_glibc_hypot(x, y); }
// The C library's public asin, acos and log10 on x86-64 are its
// compatibility wrappers around these functions: outside the domain they set
// errno and return a positive not-a-number (the functions themselves give a
// negative one), and log10 of zero is minus infinity.
double asin(double x) {
  if (__builtin_isgreater(__builtin_fabs(x), 1.0)) {
    errno = EDOM;
    return __builtin_nan("");
  }
  LENS_GLIBC_DISPATCH(asin, (x))
}
double acos(double x) {
  if (__builtin_isgreater(__builtin_fabs(x), 1.0)) {
    errno = EDOM;
    return __builtin_nan("");
  }
  LENS_GLIBC_DISPATCH(acos, (x))
}
double pow(double x, double y) { LENS_GLIBC_DISPATCH(pow, (x, y)) }
double log(double x) { LENS_GLIBC_DISPATCH(log, (x)) }
double log10(double x) {
  if (__builtin_islessequal(x, 0.0)) {
    errno = x == 0.0 ? ERANGE : EDOM;
    return x == 0.0 ? -__builtin_inf() : __builtin_nan("");
  }
  return lens_glibc_log10(x);
}

void sincos(double x, double* s, double* c) {
  switch (current_variant()) {
    case VARIANT_FMA: lens_glibc_sincos_fma(x, s, c); return;
    case VARIANT_FMA4: lens_glibc_sincos_fma4(x, s, c); return;
    default: lens_glibc_sincos_sse2(x, s, c); return;
  }
}
