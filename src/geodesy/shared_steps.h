#pragma once
// Steps of the chains written once for either arithmetic: the extended one of the chains (Ext,
// or UncheckedExt under the x87 flags' watch) and the 64-bit floats of the estimates
// (geodesy/estimates.h). The same operations in the same order, so that an estimate differs
// from the chain by the roundings of its type alone.
#include <cmath>
#include <concepts>
#include <type_traits>

#include "geodesy/bounds.h"
#include "geodesy/chains.h"

namespace kestrome {

template <class T>
struct Triple {
    T X, Y, Z;
};

// The extended arithmetic, as against the 64-bit floats of the estimates (one point's, or two
// points' lanes in geodesy/lanes.h).
template <class T>
inline constexpr bool kIsExtended = false;
template <bool C>
inline constexpr bool kIsExtended<BasicExt<C>> = true;

inline double ValueOf(double x) { return x; }
template <bool C>
Extended ValueOf(BasicExt<C> x) {
    return x.v;
}

// 64-bit counterparts of the extended elementary functions. They take a double only, so that
// an extended value is never narrowed into one by accident.
inline BasicSineAndCosine<true> SinCosOf(Ext x) { return SinCos(x); }
inline BasicSineAndCosine<false> SinCosOf(UncheckedExt x) { return SinCos(x); }
struct DoubleSineAndCosine {
    double sin, cos;
};
inline DoubleSineAndCosine SinCosOf(double x) { return {std::sin(x), std::cos(x)}; }
template <std::same_as<double> D>
D Sin(D x) {
    return std::sin(x);
}
// sin(atan t): the extended arithmetic takes the sine of the angle; in 64-bit floats,
// t / sqrt(1 + t^2) is as close and needs no call.
template <bool C>
BasicExt<C> SinOfArcTan(BasicExt<C> angle, BasicExt<C> /*tangent*/) {
    return Sin(angle);
}
template <std::same_as<double> D>
D SinOfArcTan(D /*angle*/, D tangent) {
    return tangent / std::sqrt(1 + tangent * tangent);
}
template <std::same_as<double> D>
D ArcTan(D x) {
    return std::atan(x);
}
template <std::same_as<double> D>
D Sqrt(D x) {
    return std::sqrt(x);
}
template <std::same_as<double> D>
D Abs(D x) {
    return std::fabs(x);
}

// WGS84 X = GRS67 X + DX, and back.
template <class T>
Triple<T> ShiftToWgs84(const ShiftParameters& s, T x, T y, T z) {
    return {x + T(s.DX), y + T(s.DY), z + T(s.DZ)};
}
template <class T>
Triple<T> ShiftFromWgs84(const ShiftParameters& s, T x, T y, T z) {
    return {x - T(s.DX), y - T(s.DY), z - T(s.DZ)};
}

// The seven-parameter transformation from the WGS84 frame to TWD97, and back.
template <class T>
Triple<T> FrameToTwd97(T x, T y, T z) {
    constexpr Twd97FrameParametersRecord f = Twd97FrameParameters;
    return {((x + T(f.RZ) * y) - T(f.RY) * z) * T(f.Scale) + T(f.TX),
            ((y - T(f.RZ) * x) + T(f.RX) * z) * T(f.Scale) + T(f.TY),
            ((T(f.RY) * x - T(f.RX) * y) + z) * T(f.Scale) + T(f.TZ)};
}
template <class T>
Triple<T> FrameFromTwd97(T x1, T y1, T z1) {
    constexpr Twd97FrameParametersRecord f = Twd97FrameParameters;
    return {(((x1 - T(f.RZ) * y1) + T(f.RY) * z1) - T(f.TX)) / T(f.Scale),
            (((y1 + T(f.RZ) * x1) - T(f.RX) * z1) - T(f.TY)) / T(f.Scale),
            (((T(f.RX) * y1 - T(f.RY) * x1) + z1) - T(f.TZ)) / T(f.Scale)};
}

// Radius of curvature in the prime vertical, on an ellipsoid of semi-major axis a and squared
// eccentricity e2: N = a / sqrt(1 - sin phi * (sin phi * e2)).
template <class T>
T PrimeVerticalRadiusSteps(T a, T e2, T sinPhi) {
    return a / Sqrt(T(1) - sinPhi * (sinPhi * e2));
}

// Geodetic to Cartesian on an ellipsoid of semi-major axis a and squared eccentricity e2:
// the latitude's sine and cosine, N, cos phi * (N + h), then X and Y from the longitude's
// cosine and sine (longitudeSC(), taken only then, so that the extended arithmetic meets its
// faults in this order), and Z = sin phi * ((1 - e2) * N + h).
template <class T, class SC, class LongitudeSC>
Triple<T> GeodeticToCartesianFromSines(T a, T e2, SC latitudeSC, LongitudeSC longitudeSC,
                                       T height) {
    T sinPhi = latitudeSC.sin;
    T n = PrimeVerticalRadiusSteps(a, e2, sinPhi);
    T distance = T(latitudeSC.cos) * (n + height);
    const auto lambdaSC = longitudeSC();
    T x = T(lambdaSC.cos) * distance;
    T y = T(lambdaSC.sin) * distance;
    T z = sinPhi * ((T(1) - e2) * n + height);
    return {x, y, z};
}
// The same from degrees; the extended arithmetic checks the latitude first.
template <class T>
Triple<T> GeodeticToCartesianSteps(T a, T e2, T longitude, T latitude, T height) {
    if constexpr (kIsExtended<T>) CheckLatitude(latitude.v);
    T phi = latitude * T(DegToRad);
    T lambda = longitude * T(DegToRad);
    return GeodeticToCartesianFromSines(
        a, e2, SinCosOf(phi), [&] { return SinCosOf(lambda); }, height);
}

// The latitude iteration stops once a step moves the latitude by less than this (radians): the
// 64-bit float nearest 0.001.
inline constexpr double kLatitudeTolerance = 0.001;

// Cartesian to latitude, degrees, on an ellipsoid of semi-major axis a and squared eccentricity
// e2: from phi = atan(z / ((1 - e2) * p)), p = sqrt(x * x + y * y), the step
// phi' = atan((sin phi * (e2 * N) / z + 1) * (z / p)) until one moves phi by less than
// kLatitudeTolerance. giveUp(step) sees each step's size before the stop test; when it says so,
// the iteration ends without a latitude (false). So does a step that is not a number, in 64-bit
// floats; in the extended arithmetic it is the fault only a run without checks can reach here.
// The latitude's tangent, r, is left in *tangent when asked for.
template <class T, class GiveUp>
bool CartesianToLatitudeSteps(T a, T e2, T x, T y, T z, GiveUp giveUp, T& latitude,
                              T* tangent = nullptr) {
    T xx = x * x;
    T yy = y * y;
    T p = Sqrt(xx + yy);
    T oneMinusE2 = T(1) - e2;
    T tanPhi = z / (oneMinusE2 * p);
    T phi = ArcTan(tanPhi);
    for (;;) {
        T sinPhi = SinOfArcTan(phi, tanPhi);
        T n = PrimeVerticalRadiusSteps(a, e2, sinPhi);
        T e2n = e2 * n;
        T ratio = ((sinPhi * e2n) / z) + T(1);
        T r = ratio * (z / p);
        T next = ArcTan(r);
        const auto step = ValueOf(Abs(next - phi));
        if (giveUp(step)) return false;
        if (step < kLatitudeTolerance) {
            latitude = next / T(DegToRad);
            if (tangent) *tangent = r;
            return true;
        }
        if (!(step == step)) {
            if constexpr (!kIsExtended<T>)
                return false;
            else
                RaiseFloatFault(FloatFault::InvalidOperation);
        }
        phi = next;
        tanPhi = r;
    }
}

}  // namespace kestrome
