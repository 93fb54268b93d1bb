/*
 * Computes in libquadmath's quadruple precision and rounds just the result to long double.
 */
#include <quadmath.h>

#include "platform/wide_sine.h"

namespace kestrome {

long double WideSine(double x) { return static_cast<long double>(sinq(x)); }
long double WideCosine(double x) { return static_cast<long double>(cosq(x)); }

}  // namespace kestrome
