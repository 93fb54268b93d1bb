#include "geodesy/tm2.h"

#include "geodesy/ellipsoid.h"

namespace kestrome {
namespace {

// Grid constants.
constexpr Extended kScale = 0.9999;                // k0, the 64-bit float widened
constexpr Extended kInverseScale = 1.0L / 0.9999;  // extended reciprocal of that float
constexpr Extended kFalseEasting = 250000;
constexpr Extended kTenToMinus4 = 1e-4L;
constexpr Extended kTenToMinus6 = 1e-6L;
constexpr Extended kSecondsToDegreesDouble = 1.0 / 3600.0;  // forward: the 64-bit float
constexpr Extended kOneSixtieth = 1.0L / 60;                // inverse: extended values
constexpr Extended kOneThirtySixHundredth = 1.0L / 3600;
constexpr Extended kOneSixth = 1.0L / 6;
constexpr Extended kOneTwentyFourth = 1.0L / 24;
constexpr Extended kOneHundredTwentieth = 1.0L / 120;
constexpr Extended kOneSevenHundredTwentieth = 1.0L / 720;

// Footpoint search.
constexpr Extended kSearchLower = 21;
constexpr Extended kSearchUpper = 26;
constexpr Extended kWideSearchLower = -90;
constexpr Extended kWideSearchUpper = 90;
constexpr double kArcTolerance = 0.0000001;  // metres
constexpr int kSearchPassLimit = 10000;

struct ProjectionShape {
    Extended a;
    Extended e2;
    Extended secondE2;
    MeridianArcFunction arc;
};

constexpr ProjectionShape kGrs67Shape{Grs67Ellipsoid.SemiMajorAxis,
                                      EccentricitySquared(Grs67Ellipsoid),
                                      SecondEccentricitySquared(Grs67Ellipsoid), Grs67MeridianArc};
constexpr ProjectionShape kGrs80Shape{Grs80Ellipsoid.SemiMajorAxis,
                                      EccentricitySquared(Grs80Ellipsoid),
                                      SecondEccentricitySquared(Grs80Ellipsoid), Grs80MeridianArc};

// a / sqrt(1 - sin phi * (sin phi * e2)), also giving the radicand.
struct PrimeVertical {
    Ext nu;
    Ext w;
};
PrimeVertical PrimeVerticalRadius(const ProjectionShape& shape, Ext phi) {
    Ext t = Sin(phi) * shape.e2;
    Ext w = Ext(1) - Sin(phi) * t;
    return {Ext(shape.a) / Sqrt(w), w};
}

// Quantities shared by the easting and the northing at (longitude, latitude).
struct ForwardTerms {
    Ext p;  // longitude difference in units of 10^4 arcseconds
    Ext phi;
    Ext s;  // 10^4 times the sine of one arcsecond
    Ext nu;
    Ext eta2;
    Ext t;
};

ForwardTerms ShareForward(const ProjectionShape& shape, Ext longitude, Ext latitude) {
    ForwardTerms f;
    Ext deltaLambda = longitude - Ext(ConversionParameters.CentralMeridian);
    f.p = deltaLambda * Ext(60) * Ext(60) * Ext(kTenToMinus4);
    f.phi = latitude * DegToRad;
    f.s = Sin(Ext(kSecondsToDegreesDouble) * DegToRad) * Ext(10000);
    f.nu = PrimeVerticalRadius(shape, f.phi).nu;
    f.eta2 = Cos(f.phi) * (Cos(f.phi) * shape.secondE2);
    f.t = Tan(f.phi);
    return f;
}

Extended GeodeticToEasting(const ProjectionShape& shape, Ext longitude, Ext latitude) {
    ForwardTerms f = ShareForward(shape, longitude, latitude);
    Ext c = Cos(f.phi);
    Ext c3 = c * c * c;
    Ext c5 = c3 * c * c;
    Ext s3 = f.s * f.s * f.s;
    Ext s5 = s3 * f.s * f.s;
    Ext t2 = f.t * f.t;
    Ext t4 = t2 * f.t * f.t;

    Ext e1 = f.nu * c * f.s;
    Ext e3 = f.nu * c3 * s3 * Ext(kOneSixth) * ((Ext(1) - t2) + f.eta2);
    Ext e5 = f.nu * c5 * s5 * Ext(kOneHundredTwentieth) *
             ((((Ext(5) - Ext(18) * t2) + t4) + Ext(14) * f.eta2) - Ext(58) * t2 * f.eta2);

    Ext p3 = f.p * f.p * f.p;
    Ext p5 = p3 * f.p * f.p;
    Ext sum = e1 * f.p + e3 * p3;
    sum = sum + e5 * p5;
    return (sum * Ext(kScale) + Ext(kFalseEasting)).v;
}

Extended GeodeticToNorthing(const ProjectionShape& shape, Ext longitude, Ext latitude) {
    ForwardTerms f = ShareForward(shape, longitude, latitude);
    Ext arc = shape.arc(latitude.v);
    Ext sinPhi = Sin(f.phi);
    Ext c = Cos(f.phi);
    Ext c3 = c * c * c;
    Ext c5 = c3 * c * c;
    Ext s2 = f.s * f.s;
    Ext s4 = s2 * f.s * f.s;
    Ext s6 = s4 * f.s * f.s;
    Ext t2 = f.t * f.t;
    Ext t4 = t2 * f.t * f.t;
    Ext eta4 = f.eta2 * f.eta2;

    Ext n2 = f.nu * sinPhi * c * s2 * Ext(0.5);
    Ext n4 = f.nu * sinPhi * c3 * s4 * Ext(kOneTwentyFourth) *
             (((Ext(5) - t2) + Ext(9) * f.eta2) + Ext(4) * eta4);
    Ext n6 = f.nu * sinPhi * c5 * s6 * Ext(kOneSevenHundredTwentieth) *
             ((((Ext(61) - Ext(58) * t2) + t4) + Ext(270) * f.eta2) - Ext(330) * t2 * f.eta2);

    Ext p2 = f.p * f.p;
    Ext p4 = p2 * f.p * f.p;
    Ext p6 = p4 * f.p * f.p;
    Ext sum = n2 * p2 + arc;
    sum = sum + n4 * p4;
    sum = sum + n6 * p6;
    return (sum * Ext(kScale)).v;
}

// Quantities at the footpoint latitude shared by the inverse latitude and longitude.
struct InverseTerms {
    Ext phi1;
    Ext nu1;
    Ext w1;  // 1 - sin phi1 * (sin phi1 * e2)
    Ext eta2;
    Ext t1;
    Ext sigma;  // sine of one arcsecond
    Ext q;      // reduced easting in units of 10^6 m
};

InverseTerms ShareInverse(const ProjectionShape& shape, Ext easting, Ext northing) {
    InverseTerms f;
    Ext footpoint = Tm2FootpointLatitude(northing.v, shape.arc);
    f.phi1 = footpoint * DegToRad;
    PrimeVertical pv = PrimeVerticalRadius(shape, f.phi1);
    f.nu1 = pv.nu;
    f.w1 = pv.w;
    f.eta2 = Cos(f.phi1) * (Cos(f.phi1) * shape.secondE2);
    f.t1 = Tan(f.phi1);
    f.sigma = Sin(Ext(DegToRad) * Ext(kOneSixtieth) * Ext(kOneSixtieth));
    f.q = (easting - Ext(kFalseEasting)) * Ext(kInverseScale) * Ext(kTenToMinus6);
    return f;
}

Extended Tm2ToLatitude(const ProjectionShape& shape, Ext easting, Ext northing) {
    InverseTerms f = ShareInverse(shape, easting, northing);
    Ext rho1 = f.nu1 * (Ext(1) - shape.e2) / f.w1;
    Ext nu3 = f.nu1 * f.nu1 * f.nu1;
    Ext nu5 = nu3 * f.nu1 * f.nu1;
    Ext t2 = f.t1 * f.t1;
    Ext t4 = t2 * f.t1 * f.t1;
    Ext eta4 = f.eta2 * f.eta2;

    Ext l2 = f.t1 * Ext(1e12L) / (f.sigma * Ext(2) * f.nu1 * rho1);
    Ext l4 = f.t1 * Ext(1e24L) / (f.sigma * Ext(24) * nu3 * rho1) *
             ((((Ext(5) + Ext(3) * t2) + f.eta2) - Ext(4) * eta4) - Ext(9) * t2 * f.eta2);
    Ext l6 =
        f.t1 * Ext(1e36L) / (f.sigma * Ext(720) * nu5 * rho1) *
        ((((Ext(61) + Ext(90) * t2) + Ext(45) * t4) + Ext(46) * f.eta2) - Ext(252) * t2 * f.eta2);

    Ext q2 = f.q * f.q;
    Ext q4 = q2 * f.q * f.q;
    Ext q6 = q4 * f.q * f.q;
    Ext correction = l2 * q2 - l4 * q4;
    correction = correction + l6 * q6;
    return (f.phi1 / DegToRad - correction * Ext(kOneThirtySixHundredth)).v;
}

Extended Tm2ToLongitude(const ProjectionShape& shape, Ext easting, Ext northing) {
    InverseTerms f = ShareInverse(shape, easting, northing);
    Ext c = Cos(f.phi1);
    Ext nu3 = f.nu1 * f.nu1 * f.nu1;
    Ext nu5 = nu3 * f.nu1 * f.nu1;
    Ext t2 = f.t1 * f.t1;
    Ext t4 = t2 * f.t1 * f.t1;

    Ext g1 = Ext(1e6L) / (f.sigma * f.nu1 * c);
    Ext g3 = Ext(1e18L) / (f.sigma * Ext(6) * nu3 * c) * ((Ext(1) + Ext(2) * t2) + f.eta2);
    Ext g5 = Ext(1e30L) / (f.sigma * Ext(120) * nu5 * c) *
             ((((Ext(5) + Ext(28) * t2) + Ext(24) * t4) + Ext(6) * f.eta2) + Ext(8) * t2 * f.eta2);

    Ext q3 = f.q * f.q * f.q;
    Ext q5 = q3 * f.q * f.q;
    Ext seconds = g1 * f.q - g3 * q3;
    seconds = seconds + g5 * q5;
    return (seconds * Ext(kOneThirtySixHundredth) + Ext(ConversionParameters.CentralMeridian)).v;
}

// One bisection between lower and upper; reports whether the tolerance was met.
Extended Bisect(Ext target, MeridianArcFunction arc, Ext lower, Ext upper, bool& met) {
    Ext mid;
    for (int count = 0;;) {
        mid = (lower + upper) * Ext(0.5);
        Ext d = Ext(arc(mid.v)) - target;
        if (Abs(d).v <= kArcTolerance) {
            met = true;
            return mid.v;
        }
        if (d > 0)
            upper = mid;
        else
            lower = mid;
        if (++count > kSearchPassLimit) break;
    }
    met = false;
    return mid.v;
}

}  // namespace

Extended Grs67MeridianArc(Extended latitude) {
    Ext degrees = latitude;
    Ext phi = degrees * DegToRad;
    Ext s = Ext(111133.348783) * degrees - Ext(16038.954908) * Sin(Ext(2) * phi);
    s = s + Ext(16.8334476) * Sin(Ext(4) * phi);
    s = s - Ext(0.021986052) * Sin(Ext(6) * phi);
    s = s + Ext(0.0000304) * Sin(Ext(8) * phi);
    return s.v;
}

namespace {
// The GRS80 arc's series constants, derived from a and b by fixed steps.
struct Grs80ArcSeries {
    Extended A, c2, c4, c6, c8;
};
constexpr Grs80ArcSeries MakeGrs80ArcSeries() {
    Extended a = Grs80Ellipsoid.SemiMajorAxis;
    Extended b = SemiMinorAxis(Grs80Ellipsoid);
    Extended n = (a - b) / (a + b);
    Extended n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    Grs80ArcSeries k{};
    k.A = (a + b) * 0.5L * ((1 + n2 * (1.0L / 4)) + n4 * (1.0L / 64));
    k.c2 = (-3 * n * 0.5L + n3 * (9.0L / 16)) - n5 * (3.0L / 32);
    k.c4 = n2 * (15.0L / 16) - n4 * (15.0L / 32);
    k.c6 = -35 * n3 * (1.0L / 48) + n5 * (105.0L / 256);
    k.c8 = n4 * (315.0L / 512);
    return k;
}
constexpr Grs80ArcSeries kGrs80Arc = MakeGrs80ArcSeries();
}  // namespace

Extended Grs80MeridianArc(Extended latitude) {
    const Grs80ArcSeries& k = kGrs80Arc;
    Ext phi = Ext(latitude) * DegToRad;
    Ext s = Ext(k.A) * phi + Ext(k.A) * Ext(k.c2) * Sin(Ext(2) * phi);
    s = s + Ext(k.A) * Ext(k.c4) * Sin(Ext(4) * phi);
    s = s + Ext(k.A) * Ext(k.c6) * Sin(Ext(6) * phi);
    s = s + Ext(k.A) * Ext(k.c8) * Sin(Ext(8) * phi);
    return s.v;
}

Extended Tm2FootpointLatitude(Extended northing, MeridianArcFunction meridianArc) {
    Ext target = Ext(northing) * Ext(kInverseScale);
    bool met = false;
    Extended footpoint = Bisect(target, meridianArc, kSearchLower, kSearchUpper, met);
    if (met) return footpoint;
    // Outside 21-26 degrees (Matsu lies at 26.0-26.4 N): search the whole range instead of
    // returning the clamped bound.
    return Bisect(target, meridianArc, kWideSearchLower, kWideSearchUpper, met);
}

Extended Grs67GeodeticToTm2E(Extended lon, Extended lat) {
    return GeodeticToEasting(kGrs67Shape, lon, lat);
}
Extended Grs67GeodeticToTm2N(Extended lon, Extended lat) {
    return GeodeticToNorthing(kGrs67Shape, lon, lat);
}
Extended Grs80GeodeticToTm2E(Extended lon, Extended lat) {
    return GeodeticToEasting(kGrs80Shape, lon, lat);
}
Extended Grs80GeodeticToTm2N(Extended lon, Extended lat) {
    return GeodeticToNorthing(kGrs80Shape, lon, lat);
}

Extended Grs67Tm2ToLatitude(Extended e, Extended n) { return Tm2ToLatitude(kGrs67Shape, e, n); }
Extended Grs67Tm2ToLongitude(Extended e, Extended n) { return Tm2ToLongitude(kGrs67Shape, e, n); }
Extended Grs80Tm2ToLatitude(Extended e, Extended n) { return Tm2ToLatitude(kGrs80Shape, e, n); }
Extended Grs80Tm2ToLongitude(Extended e, Extended n) { return Tm2ToLongitude(kGrs80Shape, e, n); }

}  // namespace kestrome
