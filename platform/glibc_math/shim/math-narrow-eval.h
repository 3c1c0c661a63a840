// x86-64 evaluates doubles in double precision (FLT_EVAL_METHOD 0).
#ifndef LENS_GLIBC_MATH_NARROW_EVAL_H
#define LENS_GLIBC_MATH_NARROW_EVAL_H
#define math_narrow_eval(x) (x)
#endif
