// Symbol aliases of the C library's build: the dispatcher defines the public
// names instead.
#ifndef LENS_GLIBC_LIBM_ALIAS_DOUBLE_H
#define LENS_GLIBC_LIBM_ALIAS_DOUBLE_H
#define libm_alias_double(from, to)
#define libm_alias_double_other(from, to)
#define versioned_symbol(lib, local, symbol, version)
#endif
