#pragma once
// Steps of the chains written once for either arithmetic: the extended one of the chains (Ext,
// or UncheckedExt under the x87 flags' watch) and the 64-bit floats of the estimates
// (geodesy/estimates.h). The same operations in the same order, so that an estimate differs
// from the chain by the roundings of its type alone.
#include <cmath>
#include <type_traits>

#include "geodesy/bounds.h"
#include "geodesy/chains.h"

namespace kestrome {

template <class T>
struct Triple {
    T X, Y, Z;
};

inline double ValueOf(double x) { return x; }
template <bool C>
Extended ValueOf(BasicExt<C> x) {
    return x.v;
}

// 64-bit counterparts of the extended elementary functions.
inline BasicSineAndCosine<true> SinCosOf(Ext x) { return SinCos(x); }
inline BasicSineAndCosine<false> SinCosOf(UncheckedExt x) { return SinCos(x); }
struct DoubleSineAndCosine {
    double sin, cos;
};
inline DoubleSineAndCosine SinCosOf(double x) { return {std::sin(x), std::cos(x)}; }
inline double Sqrt(double x) { return std::sqrt(x); }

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

// Geodetic to Cartesian on an ellipsoid of semi-major axis a and squared eccentricity e2:
// the latitude's sine and cosine, N = a / sqrt(1 - sin phi * (sin phi * e2)),
// cos phi * (N + h), then X and Y from the longitude's cosine and sine, and
// Z = sin phi * ((1 - e2) * N + h). The extended arithmetic checks the latitude first.
template <class T>
Triple<T> GeodeticToCartesianSteps(T a, T e2, T longitude, T latitude, T height) {
    if constexpr (!std::is_same_v<T, double>) CheckLatitude(latitude.v);
    T phi = latitude * T(DegToRad);
    T lambda = longitude * T(DegToRad);
    const auto latitudeSC = SinCosOf(phi);
    T sinPhi = latitudeSC.sin;
    T n = a / Sqrt(T(1) - sinPhi * (sinPhi * e2));
    T distance = T(latitudeSC.cos) * (n + height);
    const auto longitudeSC = SinCosOf(lambda);
    T x = T(longitudeSC.cos) * distance;
    T y = T(longitudeSC.sin) * distance;
    T z = sinPhi * ((T(1) - e2) * n + height);
    return {x, y, z};
}

}  // namespace kestrome
