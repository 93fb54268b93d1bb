#pragma once
// Sines and cosines near known ones, for the 64-bit estimates (geodesy/estimates.h): a sine and
// cosine already at hand, turned by a small angle, instead of another call to the library's.
#include <cmath>

namespace kestrome {

template <class T>
struct BasicSineCosine {
    T sin, cos;
};
using SineCosine = BasicSineCosine<double>;

// Up to 0.15 rad (8.6 degrees) the series below, to x^13 and x^14, leave less than 1e-24 out:
// each value is within a few units in the last place of 1.
inline constexpr double kSmallAngleLimit = 0.15;

template <class T>
[[gnu::always_inline]] inline BasicSineCosine<T> SmallAngleSineCosine(T x) {
    const T x2 = x * x;
    const T sinSeries =
        1 + x2 * (-1.0 / 6 +
                  x2 * (1.0 / 120 +
                        x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800 +
                                                                       x2 * (1.0 / 6227020800))))));
    const T cosSeries =
        1 +
        x2 * (-1.0 / 2 +
              x2 * (1.0 / 24 + x2 * (-1.0 / 720 +
                                     x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 +
                                                               x2 * (1.0 / 479001600 -
                                                                     x2 * (1.0 / 87178291200)))))));
    return {x * sinSeries, cosSeries};
}

// The angle of `a` plus x, for |x| <= kSmallAngleLimit.
template <class T>
[[gnu::always_inline]] inline BasicSineCosine<T> TurnedBy(BasicSineCosine<T> a, T x) {
    const BasicSineCosine<T> d = SmallAngleSineCosine(x);
    return {a.sin * d.cos + a.cos * d.sin, a.cos * d.cos - a.sin * d.sin};
}

inline SineCosine SineCosineOf(double x) { return {std::sin(x), std::cos(x)}; }

// The sine and cosine of `angle`, which is that of `reference` plus `turn`: turned where the turn
// is small enough, else the library's.
inline SineCosine TurnedOrOwn(SineCosine reference, double turn, double angle) {
    return std::fabs(turn) <= kSmallAngleLimit ? TurnedBy(reference, turn) : SineCosineOf(angle);
}

}  // namespace kestrome
