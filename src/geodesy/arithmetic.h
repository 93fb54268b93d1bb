#pragma once
// Extended-precision arithmetic with floating-point faults as errors.
//
// Every value of a computation is an x87 extended float (64-bit significand), rounded to
// nearest after every operation. An operation whose result is not finite although its
// operands are (they always are: the first fault stops the computation) raises a
// FloatingPointError at once, so the first fault in operation order is the one reported.
// (A run may instead go without the checks under the x87 flags' watch, and is then repeated
// with them when a fault was flagged: the same values and the same first fault; see Watched.)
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

// Returns r, or raises the fault of an operation whose result r is not finite.
inline Extended CheckedResult(Extended r) {
    if (!std::isfinite(r)) [[unlikely]]
        RaiseFloatFault(std::isnan(r) ? FloatFault::InvalidOperation : FloatFault::Overflow);
    return r;
}

// Rounds to the nearest 64-bit float; a value beyond its range is an overflow.
inline double NarrowToDouble(Extended x) {
    double d = static_cast<double>(x);
    if (std::isinf(d) && std::isfinite(x)) [[unlikely]]
        RaiseFloatFault(FloatFault::Overflow);
    return d;
}

// An extended value whose operations raise their faults at once (Checked), or the same
// arithmetic without the checks, for a run that is watched by the x87 exception flags instead
// and repeated with the checks when one is raised (see Watched). Converts implicitly from
// numbers, so constants read naturally.
template <bool Checked>
struct BasicExt {
    Extended v;
    constexpr BasicExt() : v(0) {}
    constexpr BasicExt(Extended x) : v(x) {}

    static BasicExt Result(Extended r) {
        if constexpr (Checked) return BasicExt(CheckedResult(r));
        return BasicExt(r);
    }
    friend BasicExt operator+(BasicExt a, BasicExt b) { return Result(a.v + b.v); }
    friend BasicExt operator-(BasicExt a, BasicExt b) { return Result(a.v - b.v); }
    friend BasicExt operator*(BasicExt a, BasicExt b) { return Result(a.v * b.v); }
    friend BasicExt operator/(BasicExt a, BasicExt b) {
        Extended r = a.v / b.v;
        if constexpr (Checked) {
            if (!std::isfinite(r)) [[unlikely]] {
                if (std::isnan(r)) RaiseFloatFault(FloatFault::InvalidOperation);
                RaiseFloatFault(b.v == 0 ? FloatFault::DivisionByZero : FloatFault::Overflow);
            }
        }
        return BasicExt(r);
    }
    friend BasicExt operator-(BasicExt a) { return BasicExt(-a.v); }
    friend bool operator<(BasicExt a, BasicExt b) { return a.v < b.v; }
    friend bool operator>(BasicExt a, BasicExt b) { return a.v > b.v; }
    friend bool operator<=(BasicExt a, BasicExt b) { return a.v <= b.v; }
    friend bool operator>=(BasicExt a, BasicExt b) { return a.v >= b.v; }
    friend bool operator==(BasicExt a, BasicExt b) { return a.v == b.v; }
};

using Ext = BasicExt<true>;
using UncheckedExt = BasicExt<false>;

template <bool Checked>
double Narrowed(Extended x) {
    if constexpr (Checked) return NarrowToDouble(x);
    return static_cast<double>(x);
}

// Extended sine and cosine of a 64-bit argument, within one unit in the last place; the
// engine's Sin and Cos use them.
Extended ExtendedSine(double x);
Extended ExtendedCosine(double x);
// Both, bit for bit, from one reduction of the argument.
void ExtendedSineAndCosine(double x, Extended& sine, Extended& cosine);

// The elementary functions of the arithmetic rules: the argument rounded to a 64-bit float,
// the function of it in extended precision.
template <bool C>
BasicExt<C> Sin(BasicExt<C> x) {
    return ExtendedSine(Narrowed<C>(x.v));
}
template <bool C>
BasicExt<C> Cos(BasicExt<C> x) {
    return ExtendedCosine(Narrowed<C>(x.v));
}
// Sin(x) and Cos(x), bit for bit, from one reduction of the argument.
template <bool C>
struct BasicSineAndCosine {
    BasicExt<C> sin;
    BasicExt<C> cos;
};
using SineAndCosine = BasicSineAndCosine<true>;
template <bool C>
BasicSineAndCosine<C> SinCos(BasicExt<C> x) {
    Extended sine, cosine;
    ExtendedSineAndCosine(Narrowed<C>(x.v), sine, cosine);
    return {sine, cosine};
}
template <bool C>
BasicExt<C> Tan(BasicExt<C> x) {
    return BasicExt<C>::Result(tanl(Narrowed<C>(x.v)));
}
template <bool C>
BasicExt<C> ArcTan(BasicExt<C> x) {
    return atanl(Narrowed<C>(x.v));
}
template <bool C>
BasicExt<C> Sqrt(BasicExt<C> x) {
    return BasicExt<C>::Result(std::sqrt(static_cast<Extended>(Narrowed<C>(x.v))));
}
template <bool C>
BasicExt<C> Abs(BasicExt<C> x) {
    return std::fabs(static_cast<Extended>(Narrowed<C>(x.v)));
}

// Whether a stage's input lets its unchecked run stand for the checked one: an operation on an
// infinity or a NaN gives no flag, where the checked run raises its fault. Overloaded for the
// coordinate records (found by argument-dependent lookup).
inline bool IsFiniteInput(Extended x) { return std::isfinite(x); }

// Watched<fast, checked>::Run(args...) runs fast(args...), an UncheckedExt computation, watched
// by the x87 exception flags; when an invalid operation, a division by zero or an overflow is
// flagged after it, or it threw, or an input is not finite, it runs checked(args...) instead,
// which raises the first fault in operation order exactly. Either way the result is checked's, bit
// for bit. `fast` must be an opaque call (not inlined), so that none of its operations moves across
// the flags' reading. The flags are cleared only after they were found raised (clearing costs more
// than reading them): a flag raised by other code in between costs one checked run, never a wrong
// value.
template <auto fast, auto checked>
struct Watched;
template <class R, class... A, R (*fast)(A...), R (*checked)(A...)>
struct Watched<fast, checked> {
    static R Run(A... args) {
        if ((IsFiniteInput(args) && ...)) {
            try {
                R result = fast(args...);
                unsigned short status;
                asm volatile("fnstsw %0" : "=am"(status)::"memory");
                constexpr unsigned short kInvalidZeroDivideOverflow = 0x01 | 0x04 | 0x08;
                if (!(status & kInvalidZeroDivideOverflow)) return result;
            } catch (const Error&) {
            }
        }
        asm volatile("fnclex" ::: "memory");
        return checked(args...);
    }
};

}  // namespace kestrome
