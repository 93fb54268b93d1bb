#include "geodesy/cartesian.h"

#include "geodesy/bounds.h"
#include "geodesy/ellipsoid.h"

namespace kestrome {
namespace {

struct CartesianShape {
    Extended a;
    Extended e2;
};

constexpr CartesianShape kGrs67{Grs67Ellipsoid.SemiMajorAxis, Grs67CartesianE2};
constexpr CartesianShape kWgs84{Wgs84Ellipsoid.SemiMajorAxis, EccentricitySquared(Wgs84Ellipsoid)};
constexpr CartesianShape kGrs80{Grs80Ellipsoid.SemiMajorAxis, EccentricitySquared(Grs80Ellipsoid)};

// Stop test of the latitude iteration: the 64-bit float nearest 0.001, in radians.
constexpr double kLatitudeTolerance = 0.001;

// Radius of curvature in the prime vertical: a / sqrt(1 - sin phi * (sin phi * e2)).
Ext PrimeVerticalRadius(const CartesianShape& shape, Ext sinPhi) {
    Ext t = sinPhi * shape.e2;
    Ext u = sinPhi * t;
    Ext w = Ext(1) - u;
    return Ext(shape.a) / Sqrt(w);
}

// Z = sin phi * ((1 - e2) * N + h).
Ext PolarZ(const CartesianShape& shape, Ext sinPhi, Ext n, Ext height) {
    Ext oneMinusE2 = Ext(1) - shape.e2;
    Ext polar = (oneMinusE2 * n) + height;
    return sinPhi * polar;
}

// X, Y, Z in the order of the separate functions: the latitude's sine, N, cos phi * (N + h),
// then the longitude's cosine for X and sine for Y, and Z last.
CartesianTriple GeodeticToCartesian(const CartesianShape& shape, Ext longitude, Ext latitude,
                                    Ext height) {
    CheckLatitude(latitude.v);
    Ext phi = latitude * DegToRad;
    Ext lambda = longitude * DegToRad;
    // Both functions of one angle at once: only the argument's narrowing can fault, and it
    // would fault at the first of them.
    const SineAndCosine latitudeSC = SinCos(phi);
    Ext sinPhi = latitudeSC.sin;
    Ext n = PrimeVerticalRadius(shape, sinPhi);
    Ext radius = n + height;
    Ext distance = latitudeSC.cos * radius;
    const SineAndCosine longitudeSC = SinCos(lambda);
    Ext x = longitudeSC.cos * distance;
    Ext y = longitudeSC.sin * distance;
    Ext z = PolarZ(shape, sinPhi, n, height);
    return {x.v, y.v, z.v};
}

Ext AxisDistance(const CartesianShape& shape, Ext phi, Ext height) {
    Ext n = PrimeVerticalRadius(shape, Sin(phi));
    Ext radius = n + height;
    return Cos(phi) * radius;
}

// X (with the longitude's cosine) or Y (with its sine).
Extended GeodeticToEquatorial(const CartesianShape& shape, Ext longitude, Ext latitude, Ext height,
                              Ext (*longitudeFactor)(Ext)) {
    CheckLatitude(latitude.v);
    Ext phi = latitude * DegToRad;
    Ext lambda = longitude * DegToRad;
    Ext distance = AxisDistance(shape, phi, height);
    return (longitudeFactor(lambda) * distance).v;
}

Extended GeodeticToZ(const CartesianShape& shape, Ext latitude, Ext height) {
    CheckLatitude(latitude.v);
    Ext phi = latitude * DegToRad;
    Ext sinPhi = Sin(phi);
    Ext n = PrimeVerticalRadius(shape, sinPhi);
    return PolarZ(shape, sinPhi, n, height).v;
}

Extended CartesianToLatitude(const CartesianShape& shape, Ext x, Ext y, Ext z) {
    Ext xx = x * x;
    Ext yy = y * y;
    Ext p = Sqrt(xx + yy);
    Ext oneMinusE2 = Ext(1) - shape.e2;
    Ext phi = ArcTan(z / (oneMinusE2 * p));
    for (;;) {
        Ext sinPhi = Sin(phi);
        Ext n = PrimeVerticalRadius(shape, sinPhi);
        Ext e2n = Ext(shape.e2) * n;
        Ext ratio = ((sinPhi * e2n) / z) + Ext(1);
        Ext r = ratio * (z / p);
        Ext next = ArcTan(r);
        Ext delta = Abs(next - phi);
        if (delta.v < kLatitudeTolerance) return (next / DegToRad).v;
        phi = next;
    }
}

}  // namespace

Extended Grs67GeodeticToX(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kGrs67, lon, lat, h, Cos);
}
Extended Grs67GeodeticToY(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kGrs67, lon, lat, h, Sin);
}
Extended Grs67GeodeticToZ(Extended lat, Extended h) { return GeodeticToZ(kGrs67, lat, h); }
Extended Wgs84GeodeticToX(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kWgs84, lon, lat, h, Cos);
}
Extended Wgs84GeodeticToY(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kWgs84, lon, lat, h, Sin);
}
Extended Wgs84GeodeticToZ(Extended lat, Extended h) { return GeodeticToZ(kWgs84, lat, h); }
Extended Grs80GeodeticToX(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kGrs80, lon, lat, h, Cos);
}
Extended Grs80GeodeticToY(Extended lon, Extended lat, Extended h) {
    return GeodeticToEquatorial(kGrs80, lon, lat, h, Sin);
}
Extended Grs80GeodeticToZ(Extended lat, Extended h) { return GeodeticToZ(kGrs80, lat, h); }

CartesianTriple Grs67GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    return GeodeticToCartesian(kGrs67, lon, lat, h);
}
CartesianTriple Wgs84GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    return GeodeticToCartesian(kWgs84, lon, lat, h);
}
CartesianTriple Grs80GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    return GeodeticToCartesian(kGrs80, lon, lat, h);
}

Extended CartesianToLongitude(Extended x, Extended y) {
    Ext q = Ext(y) / Ext(x);
    Ext lambda = ArcTan(q) / DegToRad;
    if (x < 0 && y > 0) return (lambda + Ext(180)).v;
    if (x < 0 && y < 0) return (lambda - Ext(180)).v;
    // On the 180th meridian (X < 0, Y = 0) the east side is the natural end of the range.
    if (x < 0) return 180;
    return lambda.v;
}

Extended Grs67CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude(kGrs67, x, y, z);
}
Extended Wgs84CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude(kWgs84, x, y, z);
}
Extended Grs80CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude(kGrs80, x, y, z);
}

}  // namespace kestrome
