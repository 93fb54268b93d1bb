#pragma once
// Bisection passes whose outcome is already known, taken in one step.
#include "geodesy/arithmetic.h"

namespace kestrome {

// Bisects [lower, upper] toward the range [below, above] (below <= above; either may be
// infinite): each pass takes the midpoint, stops if it lies within the range, and otherwise
// keeps the half on the range's side. Stops after `maxPasses` passes at most (1 to 62) and
// returns the passes made; lower and upper become the interval of the pass that stopped (its
// midpoint is the one within the range) or of the last pass. The result is that of the pass
// loop in plain 64-bit arithmetic; it needs every lower + i * (upper - lower) / 2^maxPasses
// to be exact in 64-bit floats, as for 21 + 5j/2^46 and -90 + 180j/2^46.
int BisectTowardRange(double below, double above, int maxPasses, Extended& lower, Extended& upper);

}  // namespace kestrome
