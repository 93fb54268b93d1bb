#pragma once
// Reference ellipsoids, the degree-to-radian factor and the process-wide conversion parameters.
#include "geodesy/arithmetic.h"
#include "geodesy/datum_registry.h"

namespace kestrome {

struct Ellipsoid {
    Extended SemiMajorAxis;  // a, metres
    Extended Flattening;     // f, held as 1 / v with v the inverse flattening as a 64-bit float
};

// The engine's ellipsoids, from each datum's facts (geodesy/datum_registry.h): a, and f held as
// 1 / v with v the inverse flattening as a 64-bit float. Grs80Ellipsoid is TWD97's.
constexpr Ellipsoid EllipsoidOf(Datum d) {
    const EllipsoidFacts& e = FactsOf(d).Ellipsoid;
    return {e.SemiMajorAxis, 1.0L / e.InverseFlattening};
}
inline constexpr Ellipsoid Grs67Ellipsoid = EllipsoidOf(Datum::Grs67);
inline constexpr Ellipsoid Wgs84Ellipsoid = EllipsoidOf(Datum::Wgs84);
inline constexpr Ellipsoid Grs80Ellipsoid = EllipsoidOf(Datum::Twd97);

// The 64-bit float nearest pi/180, held in extended precision.
inline constexpr Extended DegToRad = 0.0174532925199432954743716805978692718781530857086181640625L;

// Derived quantities, computed in the stated order: b = a - a*f, e2 = (a*a - b*b)/(a*a),
// e'2 = (a*a - b*b)/(b*b). The same steps always give the same values.
constexpr Extended SemiMinorAxis(const Ellipsoid& e) {
    return e.SemiMajorAxis - e.SemiMajorAxis * e.Flattening;
}
constexpr Extended EccentricitySquared(const Ellipsoid& e) {
    Extended a = e.SemiMajorAxis, b = SemiMinorAxis(e);
    return (a * a - b * b) / (a * a);
}
constexpr Extended SecondEccentricitySquared(const Ellipsoid& e) {
    Extended a = e.SemiMajorAxis, b = SemiMinorAxis(e);
    return (a * a - b * b) / (b * b);
}

// The semi-major axis and squared eccentricity of a datum's geodetic-Cartesian step: its
// ellipsoid's, or the one its facts give (GRS67's, that of its published flattening).
struct CartesianShape {
    Extended a;
    Extended e2;
};
constexpr CartesianShape CartesianShapeOf(Datum d) {
    const Ellipsoid e = EllipsoidOf(d);
    const double given = FactsOf(d).Ellipsoid.CartesianE2;
    return {e.SemiMajorAxis, given != 0 ? Extended(given) : EccentricitySquared(e)};
}
// GRS67's, the 64-bit float its facts give, widened.
inline constexpr Extended Grs67CartesianE2 = CartesianShapeOf(Datum::Grs67).e2;

// The parameter bar's TM2 central meridian and GRS67-to-WGS84 shift. Plain fields, written only
// by the parameter bar; the window's conversions read them at every use, through the value
// ParameterBarConversion (geodesy/conversion.h) builds. Other front ends build their own value.
struct ConversionParametersRecord {
    double CentralMeridian = 121.0;           // degrees
    double DX = kGrs67Facts.DefaultShift[0];  // metres: WGS84 X = GRS67 X + DX
    double DY = kGrs67Facts.DefaultShift[1];
    double DZ = kGrs67Facts.DefaultShift[2];
};
extern ConversionParametersRecord ConversionParameters;

}  // namespace kestrome
