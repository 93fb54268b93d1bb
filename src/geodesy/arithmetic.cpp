#include "geodesy/arithmetic.h"

#include "platform/wide_sine.h"

namespace kestrome {

void RaiseFloatFault(FloatFault fault) { throw FloatingPointError(fault); }

namespace {

// Sine and cosine in extended precision, within one unit in the last place.
//
// The argument (a 64-bit float) is reduced to y0 + y1 = x - k*pi/2 with pi/2 held in three
// pieces: k*C1 and k*C2 are exact for |k| < 2^16, and the subtraction keeps the rounding error
// of y0 in y1. Both kernels then add their small terms to the leading one in a single final
// rounding. Beyond |x| = 2^15 (no angle of a real coordinate) the C library reduces instead.
constexpr Extended kPiOver2Part1 = 0xc90fdaa221690000p-63L;    // 48 bits
constexpr Extended kPiOver2Part2 = -0xf72cece675d20000p-113L;  // next 48 bits
constexpr Extended kPiOver2Part3 = 0xdc1cd129024e088ap-167L;   // next 64 bits
constexpr Extended kTwoOverPi = 0.636619772367581343075535053490057448138L;
constexpr Extended kQuarterPi = 0.785398163397448309615660845819875721049L;
constexpr double kReductionLimit = 32768;

constexpr Extended Factorial(int n) { return n <= 1 ? 1 : n * Factorial(n - 1); }

struct Reduced {
    Extended y0, y1;
    long quadrant;
};

Reduced Reduce(double x) {
    Extended xe = x;
    if (std::fabs(xe) <= kQuarterPi) return {xe, 0, 0};
    // The nearest quadrant in 64-bit arithmetic: at worst one off at a half, which leaves
    // |y0| a hair above pi/4, still inside the kernels' range.
    long quadrant = std::lrint(x * static_cast<double>(kTwoOverPi));
    Extended k = quadrant;
    Extended t = xe - k * kPiOver2Part1;  // exact
    Extended u = k * kPiOver2Part2;       // exact
    // Two-sum of t and -u: y0 + y1 is exactly t - u.
    Extended y0 = t - u;
    Extended tv = y0 + u;
    Extended y1 = (t - tv) + (-u - (y0 - tv));
    y1 -= k * kPiOver2Part3;
    return {y0, y1, quadrant};
}

// sin(y0 + y1) for |y0 + y1| <= pi/4 (a little beyond, after reduction).
Extended SineKernel(Extended y0, Extended y1) {
    Extended z = y0 * y0;
    Extended p = 1 / Factorial(21);
    p = p * z - 1 / Factorial(19);
    p = p * z + 1 / Factorial(17);
    p = p * z - 1 / Factorial(15);
    p = p * z + 1 / Factorial(13);
    p = p * z - 1 / Factorial(11);
    p = p * z + 1 / Factorial(9);
    p = p * z - 1 / Factorial(7);
    p = p * z + 1 / Factorial(5);
    p = p * z - 1 / Factorial(3);
    Extended tail = y0 * z * p + y1 * (1 - 0.5L * z);
    return y0 + tail;
}

// cos(y0 + y1) for |y0 + y1| <= pi/4 (a little beyond, after reduction).
Extended CosineKernel(Extended y0, Extended y1) {
    // y0 * y0 exactly as hi + lo (Dekker: 32-bit halves multiply exactly).
    constexpr Extended kSplitter = 4294967297.0L;  // 2^32 + 1
    Extended c = kSplitter * y0;
    Extended high = c - (c - y0);
    Extended low = y0 - high;
    Extended squareHi = y0 * y0;
    Extended squareLo = ((high * high - squareHi) + 2 * high * low) + low * low;
    // 1 - y^2/2, with y^2 = squareHi + squareLo + 2*y0*y1.
    Extended halfHi = 0.5L * squareHi;
    Extended halfLo = 0.5L * squareLo + y0 * y1;
    Extended r = 1 - halfHi;
    Extended rError = (1 - r) - halfHi;
    Extended z = squareHi;
    Extended p = -1 / Factorial(22);
    p = p * z + 1 / Factorial(20);
    p = p * z - 1 / Factorial(18);
    p = p * z + 1 / Factorial(16);
    p = p * z - 1 / Factorial(14);
    p = p * z + 1 / Factorial(12);
    p = p * z - 1 / Factorial(10);
    p = p * z + 1 / Factorial(8);
    p = p * z - 1 / Factorial(6);
    p = p * z + 1 / Factorial(4);
    Extended tail = z * z * p;
    return r + ((rError - halfLo) + tail);
}

// sin(y + quarterTurns * pi/2) for the reduced y = y0 + y1; the cosine is a quarter turn on.
Extended SineAfterQuarterTurns(const Reduced& r, long quarterTurns) {
    switch ((r.quadrant + quarterTurns) & 3) {
        case 0:
            return SineKernel(r.y0, r.y1);
        case 1:
            return CosineKernel(r.y0, r.y1);
        case 2:
            return -SineKernel(r.y0, r.y1);
        default:
            return -CosineKernel(r.y0, r.y1);
    }
}

Extended SineOf(double x) {
    if (!(std::fabs(x) < kReductionLimit)) return WideSine(x);
    return SineAfterQuarterTurns(Reduce(x), 0);
}

Extended CosineOf(double x) {
    if (!(std::fabs(x) < kReductionLimit)) return WideCosine(x);
    return SineAfterQuarterTurns(Reduce(x), 1);
}

}  // namespace

Extended ExtendedSine(double x) { return SineOf(x); }
Extended ExtendedCosine(double x) { return CosineOf(x); }
void ExtendedSineAndCosine(double x, Extended& sine, Extended& cosine) {
    if (!(std::fabs(x) < kReductionLimit)) {
        sine = WideSine(x);
        cosine = WideCosine(x);
        return;
    }
    const Reduced r = Reduce(x);
    sine = SineAfterQuarterTurns(r, 0);
    cosine = SineAfterQuarterTurns(r, 1);
}

}  // namespace kestrome
