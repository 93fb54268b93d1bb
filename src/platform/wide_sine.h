#pragma once
// Sine and cosine of the arguments beyond the engine's own reduction (geodesy/arithmetic.cpp),
// which no conversion meets: glibc's sinl and cosl reduce them exactly; the x87 instructions
// MinGW's take do not, so on Windows they come from quadruple precision.

namespace kestrome {

long double WideSine(double x);
long double WideCosine(double x);

}  // namespace kestrome
