// x86-64 marks quiet not-a-numbers with the high bit of the mantissa.
#ifndef LENS_GLIBC_NAN_HIGH_ORDER_BIT_H
#define LENS_GLIBC_NAN_HIGH_ORDER_BIT_H
#define HIGH_ORDER_BIT_IS_SET_FOR_SNAN 0
#endif
