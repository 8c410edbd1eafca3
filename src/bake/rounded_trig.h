// Sine and cosine of the module's own, correctly rounded: each returns the
// double nearest to the exact sine or cosine of its argument. That answer is
// unique, so the engine's bytes do not depend on which maths library the
// module was built with (glibc and MinGW's libraries differ in the last bit
// for some angles, which moves a sampled row).
//
// Any finite argument is accepted; infinities and not-a-number give
// not-a-number. Most arguments take a fast path in double-double arithmetic
// whose result is checked against its error bound; the rare argument whose
// rounding that bound cannot decide is evaluated again in fixed point with
// 320 bits.
#pragma once

double RoundedSin(double x);
double RoundedCos(double x);

// The slow path alone, for tests: the same answers for every argument.
double RoundedSinSlow(double x);
double RoundedCosSlow(double x);
