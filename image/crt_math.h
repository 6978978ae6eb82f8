#ifndef VY_BIO_CRT_MATH_H
#define VY_BIO_CRT_MATH_H

/* The C runtime's own (msvcrt) double functions. The mingw import library
   routes sin and the others to replacements of its own; the chart's numbers
   follow the system runtime, so these call msvcrt through its import table. */
extern "C" {
extern double(__cdecl* _imp__sin)(double);
extern double(__cdecl* _imp__cos)(double);
extern double(__cdecl* _imp__atan2)(double, double);
extern double(__cdecl* _imp__sqrt)(double);
}

static inline double CrtSin(double x) {
    return _imp__sin(x);
}
static inline double CrtCos(double x) {
    return _imp__cos(x);
}
static inline double CrtAtan2(double y, double x) {
    return _imp__atan2(y, x);
}
static inline double CrtSqrt(double x) {
    return _imp__sqrt(x);
}

#endif
