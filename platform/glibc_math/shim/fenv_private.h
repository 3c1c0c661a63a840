// The C library's functions force round-to-nearest for their duration. The
// engine never leaves the default rounding mode, in which these guards change
// nothing, so they are empty here.
#ifndef LENS_GLIBC_FENV_PRIVATE_H
#define LENS_GLIBC_FENV_PRIVATE_H
#include <fenv.h>
#define SET_RESTORE_ROUND(mode)
#define SET_RESTORE_ROUND_53BIT(mode)
#define SET_RESTORE_ROUND_NOEX(mode)
#endif
