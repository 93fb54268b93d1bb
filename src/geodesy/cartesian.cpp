/*
 * Converts between geodetic longitude, latitude and height and Earth-centred X, Y, Z. The exported
 * functions are thin: they pick an ellipsoid's shape and hand over to the helpers in the unnamed
 * namespace. The single-coordinate functions work here in checked Ext and test the latitude first,
 * while the one-pass triples and the way back to latitude go through the steps of
 * geodesy/shared_steps.h in a chosen arithmetic. The header only declares the templates, so the
 * instantiations at the end decide which arithmetics a caller can link against.
 */
#include "geodesy/cartesian.h"

#include "geodesy/bounds.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/shared_steps.h"

namespace kestrome {
namespace {

constexpr CartesianShape kGrs67 = CartesianShapeOf(Datum::Grs67);
constexpr CartesianShape kWgs84 = CartesianShapeOf(Datum::Wgs84);
// The Grs80 functions take their shape from the TWD97 datum, so a change to that datum's ellipsoid
// changes them too.
constexpr CartesianShape kGrs80 = CartesianShapeOf(Datum::Twd97);

// Takes the sine rather than the angle, so that a caller that needs the sine again, as GeodeticToZ
// does, computes it once.
template <class E>
E PrimeVerticalRadius(const CartesianShape& shape, E sinPhi) {
    return PrimeVerticalRadiusSteps(E(shape.a), E(shape.e2), sinPhi);
}

// Z = sin phi * ((1 - e2) * N + h).
template <class E>
E PolarZ(const CartesianShape& shape, E sinPhi, E n, E height) {
    // The header promises the same values as the one-pass triple, so the grouping matters: an
    // algebraically equal form could round differently in the last bits.
    E oneMinusE2 = E(1) - shape.e2;
    E polar = (oneMinusE2 * n) + height;
    return sinPhi * polar;
}

// X, Y, Z in the order of the separate functions: the latitude's sine, N, cos phi * (N + h),
// then the longitude's cosine for X and sine for Y, and Z last (geodesy/shared_steps.h).
template <class E>
CartesianTriple GeodeticToCartesian(const CartesianShape& shape, E longitude, E latitude,
                                    E height) {
    const Triple<E> t =
        GeodeticToCartesianSteps<E>(E(shape.a), E(shape.e2), longitude, latitude, height);
    return {t.X.v, t.Y.v, t.Z.v};
}

// Distance from the polar axis, with phi in radians: at latitude 60 the cosine is 0.5, so the
// result is half of N + h.
Ext AxisDistance(const CartesianShape& shape, Ext phi, Ext height) {
    Ext n = PrimeVerticalRadius(shape, Sin(phi));
    Ext radius = n + height;
    return Cos(phi) * radius;
}

// X (with the longitude's cosine) or Y (with its sine).
Extended GeodeticToEquatorial(const CartesianShape& shape, Ext longitude, Ext latitude, Ext height,
                              Ext (*longitudeFactor)(Ext)) {
    // The check comes before any arithmetic because latitude 91 would still give a believable
    // point. The longitude needs no such test here: sine and cosine repeat, so 190 and -170 name
    // the same meridian.
    CheckLatitude(latitude.v);
    Ext phi = latitude * DegToRad;
    Ext lambda = longitude * DegToRad;
    Ext distance = AxisDistance(shape, phi, height);
    return (longitudeFactor(lambda) * distance).v;
}

// No longitude is needed, since Z is the same all along a parallel.
Extended GeodeticToZ(const CartesianShape& shape, Ext latitude, Ext height) {
    CheckLatitude(latitude.v);
    Ext phi = latitude * DegToRad;
    Ext sinPhi = Sin(phi);
    Ext n = PrimeVerticalRadius(shape, sinPhi);
    return PolarZ(shape, sinPhi, n, height).v;
}

template <class E>
Extended CartesianToLatitude(const CartesianShape& shape, E x, E y, E z) {
    E latitude;
    // The callback answers false to whatever it is given, and the result arrives through the last
    // argument, in degrees.
    CartesianToLatitudeSteps<E>(
        E(shape.a), E(shape.e2), x, y, z, [](Extended) { return false; }, latitude);
    return latitude.v;
}

// The arctangent of Y / X cannot tell opposite quadrants apart, so the signs do. X = -1, Y = 1
// gives -45, then 135; X = -1, Y = -1 gives 45, then -135.
template <class E>
Extended LongitudeOf(Extended x, Extended y) {
    E q = E(y) / E(x);
    E lambda = ArcTan(q) / DegToRad;
    if (x < 0 && y > 0) return (lambda + E(180)).v;
    if (x < 0 && y < 0) return (lambda - E(180)).v;
    // On the 180th meridian (X < 0, Y = 0) the east side is the natural end of the range.
    if (x < 0) return 180;
    // For positive X the angle already lies between -90 and 90.
    return lambda.v;
}

}  // namespace

// Cos selects X and Sin selects Y; the rest of the path is shared.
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

template <class E>
CartesianTriple Grs67GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    // E is named explicitly because the arguments are plain Extended; they become E on the way in.
    return GeodeticToCartesian<E>(kGrs67, lon, lat, h);
}
template <class E>
CartesianTriple Wgs84GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    return GeodeticToCartesian<E>(kWgs84, lon, lat, h);
}
template <class E>
CartesianTriple Grs80GeodeticToCartesian(Extended lon, Extended lat, Extended h) {
    return GeodeticToCartesian<E>(kGrs80, lon, lat, h);
}

// On an ellipsoid of revolution the longitude depends on X and Y alone, so one function serves all
// three shapes.
template <class E>
Extended CartesianToLongitude(Extended x, Extended y) {
    return LongitudeOf<E>(x, y);
}

template <class E>
Extended Grs67CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude<E>(kGrs67, x, y, z);
}
template <class E>
Extended Wgs84CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude<E>(kWgs84, x, y, z);
}
template <class E>
Extended Grs80CartesianToLatitude(Extended x, Extended y, Extended z) {
    return CartesianToLatitude<E>(kGrs80, x, y, z);
}

// A new template above, or a new arithmetic, needs its line here, or its callers fail to link.
template CartesianTriple Grs67GeodeticToCartesian<Ext>(Extended, Extended, Extended);
template CartesianTriple Wgs84GeodeticToCartesian<Ext>(Extended, Extended, Extended);
template CartesianTriple Grs80GeodeticToCartesian<Ext>(Extended, Extended, Extended);
template Extended CartesianToLongitude<Ext>(Extended, Extended);
template Extended Grs67CartesianToLatitude<Ext>(Extended, Extended, Extended);
template Extended Wgs84CartesianToLatitude<Ext>(Extended, Extended, Extended);
template Extended Grs80CartesianToLatitude<Ext>(Extended, Extended, Extended);
template CartesianTriple Grs67GeodeticToCartesian<UncheckedExt>(Extended, Extended, Extended);
template CartesianTriple Wgs84GeodeticToCartesian<UncheckedExt>(Extended, Extended, Extended);
template CartesianTriple Grs80GeodeticToCartesian<UncheckedExt>(Extended, Extended, Extended);
template Extended CartesianToLongitude<UncheckedExt>(Extended, Extended);
template Extended Grs67CartesianToLatitude<UncheckedExt>(Extended, Extended, Extended);
template Extended Wgs84CartesianToLatitude<UncheckedExt>(Extended, Extended, Extended);
template Extended Grs80CartesianToLatitude<UncheckedExt>(Extended, Extended, Extended);

}  // namespace kestrome
