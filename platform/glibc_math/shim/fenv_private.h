// The C library's functions force round-to-nearest for their duration: they
// save the control word, set the mode and restore it at every call, and the
// save waits for all earlier floating-point work to finish. The engine never
// leaves the default rounding mode (no code of it sets one: the math test
// checks the sources), in which these guards change no result, so they are
// empty here.
#ifndef LENS_GLIBC_FENV_PRIVATE_H
#define LENS_GLIBC_FENV_PRIVATE_H
#include <fenv.h>
#define SET_RESTORE_ROUND(mode)
#define SET_RESTORE_ROUND_53BIT(mode)
#define SET_RESTORE_ROUND_NOEX(mode)
#endif
