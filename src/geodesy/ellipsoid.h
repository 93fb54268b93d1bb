#pragma once
// Reference ellipsoids, the degree-to-radian factor and the process-wide conversion parameters.
#include "geodesy/arithmetic.h"

namespace kestrome {

struct Ellipsoid {
    Extended SemiMajorAxis;  // a, metres
    Extended Flattening;     // f, held as 1 / v with v the inverse flattening as a 64-bit float
};

inline constexpr Ellipsoid Grs67Ellipsoid{6378160.0L, 1.0L / 298.247167};
inline constexpr Ellipsoid Wgs84Ellipsoid{6378137.0L, 1.0L / 298.257223563};
inline constexpr Ellipsoid Grs80Ellipsoid{6378137.0L, 1.0L / 298.2572221008827};

// The squared eccentricity the GRS67 geodetic-Cartesian conversion uses (that of 1/298.25),
// held with the value of the 64-bit float nearest 0.00669454185.
inline constexpr Extended Grs67CartesianE2 = 0.00669454185;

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

// The parameter bar's TM2 central meridian and GRS67-to-WGS84 shift. Plain fields, written only
// by the parameter bar; the window's conversions read them at every use, through the value
// ParameterBarConversion (geodesy/conversion.h) builds. Other front ends build their own value.
struct ConversionParametersRecord {
    double CentralMeridian = 121.0;  // degrees
    double DX = -752.0;              // metres: WGS84 X = GRS67 X + DX
    double DY = -358.0;
    double DZ = -179.0;
};
extern ConversionParametersRecord ConversionParameters;

}  // namespace kestrome
