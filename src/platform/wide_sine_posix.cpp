/*
 * The double widens exactly, and the result keeps long double precision.
 */
#include <cmath>

#include "platform/wide_sine.h"

namespace kestrome {

long double WideSine(double x) { return sinl(x); }
long double WideCosine(double x) { return cosl(x); }

}  // namespace kestrome
