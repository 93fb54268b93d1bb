#pragma once
// Extended-precision arithmetic with floating-point faults as errors.
//
// Every value of a computation is an x87 extended float (64-bit significand), rounded to
// nearest after every operation. An operation whose result is not finite although its
// operands are (they always are: the first fault stops the computation) raises a
// FloatingPointError at once, so the first fault in operation order is the one reported.
// The elementary functions take their argument rounded to a 64-bit float and return the
// extended value of the function of that rounded argument.
#include <cmath>
#include <limits>

#include "geodesy/errors.h"

namespace kestrome {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Kestrome needs the x87 extended type (64-bit significand) as long double");

[[noreturn]] void RaiseFloatFault(FloatFault fault);

// A checked extended value. Converts implicitly from numbers, so constants read naturally.
struct Ext {
    Extended v;
    constexpr Ext() : v(0) {}
    constexpr Ext(Extended x) : v(x) {}
};

inline Ext CheckedResult(Extended r) {
    if (!std::isfinite(r)) [[unlikely]]
        RaiseFloatFault(std::isnan(r) ? FloatFault::InvalidOperation : FloatFault::Overflow);
    return Ext(r);
}

inline Ext operator+(Ext a, Ext b) { return CheckedResult(a.v + b.v); }
inline Ext operator-(Ext a, Ext b) { return CheckedResult(a.v - b.v); }
inline Ext operator*(Ext a, Ext b) { return CheckedResult(a.v * b.v); }
inline Ext operator/(Ext a, Ext b) {
    Extended r = a.v / b.v;
    if (!std::isfinite(r)) [[unlikely]] {
        if (std::isnan(r)) RaiseFloatFault(FloatFault::InvalidOperation);
        RaiseFloatFault(b.v == 0 ? FloatFault::DivisionByZero : FloatFault::Overflow);
    }
    return Ext(r);
}
inline Ext operator-(Ext a) { return Ext(-a.v); }
inline bool operator<(Ext a, Ext b) { return a.v < b.v; }
inline bool operator>(Ext a, Ext b) { return a.v > b.v; }
inline bool operator<=(Ext a, Ext b) { return a.v <= b.v; }
inline bool operator>=(Ext a, Ext b) { return a.v >= b.v; }
inline bool operator==(Ext a, Ext b) { return a.v == b.v; }

// Rounds to the nearest 64-bit float; a value beyond its range is an overflow.
inline double NarrowToDouble(Extended x) {
    double d = static_cast<double>(x);
    if (std::isinf(d) && std::isfinite(x)) [[unlikely]]
        RaiseFloatFault(FloatFault::Overflow);
    return d;
}

// Extended sine and cosine of a 64-bit argument, within one unit in the last place; the
// engine's Sin and Cos use them.
Extended ExtendedSine(double x);
Extended ExtendedCosine(double x);

// The elementary functions of the arithmetic rules.
Ext Sin(Ext x);
Ext Cos(Ext x);
// Sin(x) and Cos(x), bit for bit, from one reduction of the argument.
struct SineAndCosine {
    Ext sin;
    Ext cos;
};
SineAndCosine SinCos(Ext x);
Ext Tan(Ext x);
Ext ArcTan(Ext x);
inline Ext Sqrt(Ext x) {
    return CheckedResult(std::sqrt(static_cast<Extended>(NarrowToDouble(x.v))));
}
inline Ext Abs(Ext x) { return Ext(std::fabs(static_cast<Extended>(NarrowToDouble(x.v)))); }

}  // namespace kestrome
