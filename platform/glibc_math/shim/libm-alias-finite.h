/*
 * Makes the alias macro expand to nothing, so it emits no symbol.
 */
#ifndef LENS_GLIBC_LIBM_ALIAS_FINITE_H
#define LENS_GLIBC_LIBM_ALIAS_FINITE_H
#define libm_alias_finite(from, to)
#endif
