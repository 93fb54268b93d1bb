#include "geodesy/tm2.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "geodesy/bisection.h"
#include "geodesy/bounds.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/estimates.h"
#include "geodesy/lanes.h"
#include "geodesy/shared_steps.h"
#include "geodesy/small_angles.h"

namespace kestrome {
namespace {

// Grid constants.
constexpr Extended kScale = kTm2Scale;                // k0, the 64-bit float widened
constexpr Extended kInverseScale = 1.0L / kTm2Scale;  // extended reciprocal of that float
constexpr Extended kFalseEasting = kTm2FalseEasting;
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

// The meridian arcs in either arithmetic.
template <class E>
Extended Grs67Arc(Extended latitude) {
    E degrees = latitude;
    E phi = degrees * DegToRad;
    E s = E(111133.348783) * degrees - E(16038.954908) * Sin(E(2) * phi);
    s = s + E(16.8334476) * Sin(E(4) * phi);
    s = s - E(0.021986052) * Sin(E(6) * phi);
    s = s + E(0.0000304) * Sin(E(8) * phi);
    return s.v;
}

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

template <class E>
Extended Grs80Arc(Extended latitude) {
    const Grs80ArcSeries& k = kGrs80Arc;
    E phi = E(latitude) * DegToRad;
    E s = E(k.A) * phi + E(k.A) * E(k.c2) * Sin(E(2) * phi);
    s = s + E(k.A) * E(k.c4) * Sin(E(4) * phi);
    s = s + E(k.A) * E(k.c6) * Sin(E(6) * phi);
    s = s + E(k.A) * E(k.c8) * Sin(E(8) * phi);
    return s.v;
}

struct ProjectionShape {
    Extended a;
    Extended e2;
    Extended secondE2;
    MeridianArcFunction arc;
    MeridianArcFunction uncheckedArc;
};

template <class E>
MeridianArcFunction ArcOf(const ProjectionShape& shape) {
    return std::is_same_v<E, Ext> ? shape.arc : shape.uncheckedArc;
}

constexpr ProjectionShape kGrs67Shape{
    Grs67Ellipsoid.SemiMajorAxis, EccentricitySquared(Grs67Ellipsoid),
    SecondEccentricitySquared(Grs67Ellipsoid), Grs67Arc<Ext>, Grs67Arc<UncheckedExt>};
constexpr ProjectionShape kGrs80Shape{
    Grs80Ellipsoid.SemiMajorAxis, EccentricitySquared(Grs80Ellipsoid),
    SecondEccentricitySquared(Grs80Ellipsoid), Grs80Arc<Ext>, Grs80Arc<UncheckedExt>};

// a / sqrt(1 - sin phi * (sin phi * e2)), also giving the radicand.
template <class E>
struct PrimeVertical {
    E nu;
    E w;
};
template <class E>
PrimeVertical<E> PrimeVerticalRadius(const ProjectionShape& shape, E sinPhi) {
    E t = sinPhi * shape.e2;
    E w = E(1) - sinPhi * t;
    return {E(shape.a) / Sqrt(w), w};
}

// Quantities shared by the easting and the northing at (longitude, latitude).
// 10^4 times the sine of one arcsecond (the arcsecond from the 64-bit float 1/3600).
const Ext kForwardArcsecondSine = Sin(Ext(kSecondsToDegreesDouble) * DegToRad) * Ext(10000);
// The sine of one arcsecond (from the extended 1/60 twice).
const Ext kInverseArcsecondSine = Sin(Ext(DegToRad) * Ext(kOneSixtieth) * Ext(kOneSixtieth));

template <class E>
struct ForwardTerms {
    E p;  // longitude difference in units of 10^4 arcseconds
    E phi;
    E s;  // 10^4 times the sine of one arcsecond
    E sinPhi;
    E cosPhi;
    E nu;
    E eta2;
    E t;
};

template <class E>
ForwardTerms<E> ShareForward(const ProjectionShape& shape, E longitude, E latitude,
                             double centralMeridian) {
    CheckLatitude(latitude.v);
    CheckGridLongitude(longitude.v, centralMeridian);
    ForwardTerms<E> f;
    E deltaLambda = longitude - E(centralMeridian);
    f.p = deltaLambda * E(60) * E(60) * E(kTenToMinus4);
    f.phi = latitude * DegToRad;
    f.s = kForwardArcsecondSine.v;
    // Sine and cosine at once: only the argument's narrowing can fault, at the first of them.
    const auto sc = SinCos(f.phi);
    f.sinPhi = sc.sin;
    f.nu = PrimeVerticalRadius(shape, f.sinPhi).nu;
    f.cosPhi = sc.cos;
    f.eta2 = f.cosPhi * (f.cosPhi * shape.secondE2);
    f.t = Tan(f.phi);
    return f;
}

template <class E>
Extended EastingFromTerms(const ForwardTerms<E>& f) {
    E c = f.cosPhi;
    E c3 = c * c * c;
    E c5 = c3 * c * c;
    E s3 = f.s * f.s * f.s;
    E s5 = s3 * f.s * f.s;
    E t2 = f.t * f.t;
    E t4 = t2 * f.t * f.t;

    E e1 = f.nu * c * f.s;
    E e3 = f.nu * c3 * s3 * E(kOneSixth) * ((E(1) - t2) + f.eta2);
    E e5 = f.nu * c5 * s5 * E(kOneHundredTwentieth) *
           ((((E(5) - E(18) * t2) + t4) + E(14) * f.eta2) - E(58) * t2 * f.eta2);

    E p3 = f.p * f.p * f.p;
    E p5 = p3 * f.p * f.p;
    E sum = e1 * f.p + e3 * p3;
    sum = sum + e5 * p5;
    return (sum * E(kScale) + E(kFalseEasting)).v;
}

template <class E>
Extended NorthingFromTerms(const ProjectionShape& shape, const ForwardTerms<E>& f, E latitude) {
    E arc = ArcOf<E>(shape)(latitude.v);
    E sinPhi = f.sinPhi;
    E c = f.cosPhi;
    E c3 = c * c * c;
    E c5 = c3 * c * c;
    E s2 = f.s * f.s;
    E s4 = s2 * f.s * f.s;
    E s6 = s4 * f.s * f.s;
    E t2 = f.t * f.t;
    E t4 = t2 * f.t * f.t;
    E eta4 = f.eta2 * f.eta2;

    E n2 = f.nu * sinPhi * c * s2 * E(0.5);
    E n4 = f.nu * sinPhi * c3 * s4 * E(kOneTwentyFourth) *
           (((E(5) - t2) + E(9) * f.eta2) + E(4) * eta4);
    E n6 = f.nu * sinPhi * c5 * s6 * E(kOneSevenHundredTwentieth) *
           ((((E(61) - E(58) * t2) + t4) + E(270) * f.eta2) - E(330) * t2 * f.eta2);

    E p2 = f.p * f.p;
    E p4 = p2 * f.p * f.p;
    E p6 = p4 * f.p * f.p;
    E sum = n2 * p2 + arc;
    sum = sum + n4 * p4;
    sum = sum + n6 * p6;
    return (sum * E(kScale)).v;
}

template <class E>
Extended GeodeticToEasting(const ProjectionShape& shape, E longitude, E latitude,
                           double centralMeridian) {
    return EastingFromTerms(ShareForward(shape, longitude, latitude, centralMeridian));
}

template <class E>
Extended GeodeticToNorthing(const ProjectionShape& shape, E longitude, E latitude,
                            double centralMeridian) {
    return NorthingFromTerms(shape, ShareForward(shape, longitude, latitude, centralMeridian),
                             latitude);
}

template <class E>
GridPoint GeodeticToGrid(const ProjectionShape& shape, E longitude, E latitude,
                         double centralMeridian) {
    ForwardTerms<E> f = ShareForward(shape, longitude, latitude, centralMeridian);
    Extended easting = EastingFromTerms(f);
    Extended northing = NorthingFromTerms(shape, f, latitude);
    return {easting, northing};
}

// Quantities at the footpoint latitude shared by the inverse latitude and longitude.
template <class E>
struct InverseTerms {
    E phi1;
    E nu1;
    E w1;  // 1 - sin phi1 * (sin phi1 * e2)
    E cosPhi1;
    E eta2;
    E t1;
    E sigma;  // sine of one arcsecond
    E q;      // reduced easting in units of 10^6 m
};

template <class E>
InverseTerms<E> ShareInverse(const ProjectionShape& shape, E easting, E footpoint) {
    InverseTerms<E> f;
    f.phi1 = footpoint * DegToRad;
    const auto sc = SinCos(f.phi1);
    PrimeVertical<E> pv = PrimeVerticalRadius(shape, sc.sin);
    f.nu1 = pv.nu;
    f.w1 = pv.w;
    f.cosPhi1 = sc.cos;
    f.eta2 = f.cosPhi1 * (f.cosPhi1 * shape.secondE2);
    f.t1 = Tan(f.phi1);
    f.sigma = kInverseArcsecondSine.v;
    f.q = (easting - E(kFalseEasting)) * E(kInverseScale) * E(kTenToMinus6);
    return f;
}

template <class E>
Extended LatitudeFromTerms(const ProjectionShape& shape, const InverseTerms<E>& f) {
    E rho1 = f.nu1 * (E(1) - shape.e2) / f.w1;
    E nu3 = f.nu1 * f.nu1 * f.nu1;
    E nu5 = nu3 * f.nu1 * f.nu1;
    E t2 = f.t1 * f.t1;
    E t4 = t2 * f.t1 * f.t1;
    E eta4 = f.eta2 * f.eta2;

    E l2 = f.t1 * E(1e12L) / (f.sigma * E(2) * f.nu1 * rho1);
    E l4 = f.t1 * E(1e24L) / (f.sigma * E(24) * nu3 * rho1) *
           ((((E(5) + E(3) * t2) + f.eta2) - E(4) * eta4) - E(9) * t2 * f.eta2);
    E l6 = f.t1 * E(1e36L) / (f.sigma * E(720) * nu5 * rho1) *
           ((((E(61) + E(90) * t2) + E(45) * t4) + E(46) * f.eta2) - E(252) * t2 * f.eta2);

    E q2 = f.q * f.q;
    E q4 = q2 * f.q * f.q;
    E q6 = q4 * f.q * f.q;
    E correction = l2 * q2 - l4 * q4;
    correction = correction + l6 * q6;
    const Extended latitude = (f.phi1 / DegToRad - correction * E(kOneThirtySixHundredth)).v;
    CheckLatitude(latitude);
    return latitude;
}

template <class E>
Extended LongitudeFromTerms(const InverseTerms<E>& f, double centralMeridian) {
    E c = f.cosPhi1;
    E nu3 = f.nu1 * f.nu1 * f.nu1;
    E nu5 = nu3 * f.nu1 * f.nu1;
    E t2 = f.t1 * f.t1;
    E t4 = t2 * f.t1 * f.t1;

    E g1 = E(1e6L) / (f.sigma * f.nu1 * c);
    E g3 = E(1e18L) / (f.sigma * E(6) * nu3 * c) * ((E(1) + E(2) * t2) + f.eta2);
    E g5 = E(1e30L) / (f.sigma * E(120) * nu5 * c) *
           ((((E(5) + E(28) * t2) + E(24) * t4) + E(6) * f.eta2) + E(8) * t2 * f.eta2);

    E q3 = f.q * f.q * f.q;
    E q5 = q3 * f.q * f.q;
    E seconds = g1 * f.q - g3 * q3;
    seconds = seconds + g5 * q5;
    const Extended longitude = (seconds * E(kOneThirtySixHundredth) + E(centralMeridian)).v;
    CheckGridLongitude(longitude, centralMeridian);
    return longitude;
}

template <class E>
Extended Tm2ToLatitude(const ProjectionShape& shape, E easting, E northing) {
    E footpoint = Tm2FootpointLatitude(northing.v, shape.arc);
    return LatitudeFromTerms(shape, ShareInverse(shape, easting, footpoint));
}

template <class E>
Extended Tm2ToLongitude(const ProjectionShape& shape, E easting, E northing,
                        double centralMeridian) {
    E footpoint = Tm2FootpointLatitude(northing.v, shape.arc);
    return LongitudeFromTerms(ShareInverse(shape, easting, footpoint), centralMeridian);
}

// Longitude first, then latitude, from one footpoint search.
template <class E>
GeographicPoint Tm2ToGeographic(const ProjectionShape& shape, E easting, E footpoint,
                                double centralMeridian) {
    InverseTerms<E> f = ShareInverse(shape, easting, footpoint);
    Extended longitude = LongitudeFromTerms(f, centralMeridian);
    Extended latitude = LatitudeFromTerms(shape, f);
    return {longitude, latitude};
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

Extended Grs67MeridianArc(Extended latitude) { return Grs67Arc<Ext>(latitude); }
Extended Grs80MeridianArc(Extended latitude) { return Grs80Arc<Ext>(latitude); }

Extended Tm2FootpointLatitude(Extended northing, MeridianArcFunction meridianArc) {
    Ext target = Ext(northing) * Ext(kInverseScale);
    CheckFootpointNorthing(northing, target.v, meridianArc(-90), meridianArc(90));
    bool met = false;
    Extended footpoint = Bisect(target, meridianArc, kSearchLower, kSearchUpper, met);
    if (met) return footpoint;
    // Outside 21-26 degrees (Matsu lies at 26.0-26.4 N): search the whole range instead of
    // returning the clamped bound.
    return Bisect(target, meridianArc, kWideSearchLower, kWideSearchUpper, met);
}

namespace {

// The meridian arc in 64-bit arithmetic with its slope (metres per degree), for estimating
// where the extended arc meets a target. Within 1e-8 m of the extended arc for |latitude| <= 90.
struct ArcEstimate {
    double arc;
    double slope;
};

constexpr double kDegToRadDouble = static_cast<double>(DegToRad);

// An arc of the form linear * degrees + the sum over k = 1..4 of amplitude[k] * sin(2k phi).
struct ArcSeriesDouble {
    double linear;        // metres per degree
    double amplitude[4];  // metres
};

// The periodic part of the series and its slope from one sine and cosine of 2 phi; the higher
// multiples follow by the angle-addition formulas (each a few units in the last place of 1,
// well under a micrometre on the arc).
template <class T>
struct BasicPeriodicPart {
    T value;  // metres
    T slope;  // metres per degree
};
using PeriodicPart = BasicPeriodicPart<double>;
template <class T>
BasicPeriodicPart<T> PeriodicPartAt(const ArcSeriesDouble& series, BasicSineCosine<T> twoPhi) {
    const T s2 = twoPhi.sin, c2 = twoPhi.cos;
    const T s4 = 2 * s2 * c2, c4 = (c2 - s2) * (c2 + s2);
    const T s6 = s4 * c2 + c4 * s2, c6 = c4 * c2 - s4 * s2;
    const T s8 = 2 * s4 * c4, c8 = (c4 - s4) * (c4 + s4);
    const double* b = series.amplitude;
    const T value = ((b[0] * s2 + b[1] * s4) + b[2] * s6) + b[3] * s8;
    const T slope =
        (((2 * b[0] * c2 + 4 * b[1] * c4) + 6 * b[2] * c6) + 8 * b[3] * c8) * kDegToRadDouble;
    return {value, slope};
}
PeriodicPart EstimatePeriodicPart(const ArcSeriesDouble& series, double degrees) {
    return PeriodicPartAt(series, SineCosineOf(2.0 * (degrees * kDegToRadDouble)));
}

constexpr ArcSeriesDouble kGrs67ArcDouble{111133.348783,
                                          {-16038.954908, 16.8334476, -0.021986052, 0.0000304}};
constexpr ArcSeriesDouble kGrs80ArcDouble{
    static_cast<double>(kGrs80Arc.A * DegToRad),
    {static_cast<double>(kGrs80Arc.A * kGrs80Arc.c2),
     static_cast<double>(kGrs80Arc.A* kGrs80Arc.c4), static_cast<double>(kGrs80Arc.A* kGrs80Arc.c6),
     static_cast<double>(kGrs80Arc.A* kGrs80Arc.c8)}};

// The linear terms exactly as the extended arcs form them: within a unit in the last place of
// the extended arc, where the same term in 64-bit arithmetic would be half a nanometre off.
Extended Grs67LinearTerm(Extended degrees) { return (Ext(111133.348783) * Ext(degrees)).v; }
Extended Grs80LinearTerm(Extended degrees) {
    return (Ext(kGrs80Arc.A) * (Ext(degrees) * DegToRad)).v;
}

// Both arcs rise by at least this much per degree everywhere (about 110573 at the equator).
constexpr double kArcSlopeFloor = 110000;
// Bound on |extended arc - 64-bit estimate| plus the rounding of the target, with room.
constexpr double kEstimateError = 1e-7;
// Bound on |extended arc - ArcNear|, with room: the periodic terms' arguments and values are
// within a few units in the last place of 64-bit floats (a few times 1e-12 m on the largest
// amplitude, 16 km), the linear term within one of the extended arc's.
constexpr double kNearArcError = 1e-9;
// How far from the root estimate the arc counts as a straight line: the curvature (below
// 20 m per square degree) bends it by at most 1.6e-10 m over this distance.
constexpr double kStraightArcReach = 4e-6;

struct FastArc {
    MeridianArcFunction arc;
    const ArcSeriesDouble* series;
    Extended (*linearTerm)(Extended degrees);
    Extended arcAtSouthPole;
    Extended arcAtNorthPole;
};

ArcEstimate EstimateArc(const ArcSeriesDouble& series, double degrees) {
    const PeriodicPart p = EstimatePeriodicPart(series, degrees);
    return {series.linear * degrees + p.value, series.linear + p.slope};
}

// Newton's method on the 64-bit arc for the latitude whose arc is `target`, from the linear
// term alone.
double ArcRoot(const ArcSeriesDouble& series, double target, int steps) {
    double root = target / series.linear;
    for (int i = 0; i < steps; ++i) {
        const ArcEstimate at = EstimateArc(series, root);
        root -= (at.arc - target) / at.slope;
    }
    return root;
}

// The arc within kNearArcError of the extended arc, with its slope.
struct NearArc {
    Extended arc;
    double slope;
};
NearArc ArcNear(const FastArc& fast, double degrees) {
    const PeriodicPart p = EstimatePeriodicPart(*fast.series, degrees);
    return {fast.linearTerm(degrees) + p.value, fast.series->linear + p.slope};
}

// What the root estimate settles about a midpoint without evaluating the arc there: the arc
// lies above the target beyond `above`, below it before `below`, and within the tolerance from
// `metFrom` to `metTo` (an empty range when nothing is certain there). Between them the
// extended arc decides.
struct SettledMidpoints {
    double below;
    double metFrom;
    double metTo;
    double above;
};

SettledMidpoints SettleMidpoints(const FastArc& fast, Ext target) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const SettledMidpoints nothingMet{0, kInfinity, -kInfinity, 0};
    // Beyond the poles every midpoint of either search lies on one side of the target.
    if (target.v > fast.arcAtNorthPole + 1) return {kInfinity, kInfinity, -kInfinity, kInfinity};
    if (target.v < fast.arcAtSouthPole - 1) return {-kInfinity, kInfinity, -kInfinity, -kInfinity};
    const double t = static_cast<double>(target.v);
    // One Newton step from the linear term alone: the periodic terms put the root at most 0.146
    // degree from that start, and the arc's curvature (below 20 m per square degree against a
    // slope above 110000 m per degree) leaves the step within 2e-6 degree of the root.
    const double root = ArcRoot(*fast.series, t, 1);
    const NearArc near = ArcNear(fast, root);
    // The arc's height above the target at root: small, so exact enough as a 64-bit float.
    const double offset = static_cast<double>(near.arc - target.v);
    // The arc's slope is at least kArcSlopeFloor, so beyond this margin the extended arc differs
    // from the target by more than twice the tolerance (1e-14 degree covers the roundings of
    // root and midpoint).
    const double residual = std::fabs(offset) + kNearArcError;
    const double margin = (residual + kEstimateError + 2 * kArcTolerance) / kArcSlopeFloor + 1e-14;
    SettledMidpoints settled = nothingMet;
    settled.below = root - margin;
    settled.above = root + margin;
    if (!(margin <= kStraightArcReach)) return settled;
    // Within the margin the arc is the straight line offset + slope * (mid - root) to within
    // kNearArcError (the bend over the margin included). The slack keeps a midpoint settled here
    // clear of the tolerance's edges by that twice over, and covers the rounding of each
    // crossing to a 64-bit float (half a unit in the last place of 90 degrees, below 1e-9 m).
    auto crossing = [&](double level) { return root + (level - offset) / near.slope; };
    constexpr double kSlack = 2 * kNearArcError + 1e-9;
    const double above = crossing(kArcTolerance + kSlack);
    const double below = crossing(-kArcTolerance - kSlack);
    const double metFrom = crossing(-kArcTolerance + kSlack);
    const double metTo = crossing(kArcTolerance - kSlack);
    if (!(settled.below <= below && below < metFrom && metFrom <= metTo && metTo < above &&
          above <= settled.above))
        return settled;
    return {below, metFrom, metTo, above};
}

// Both searches' bounds and midpoints are dyadic numbers 21 + 5j/2^k or -90 + 180j/2^k: for
// k up to this many passes they and their sums are exact in 64-bit arithmetic.
constexpr int kExactDoublePasses = 46;

// The bisection of Bisect, evaluating the arc only at midpoints the root estimate leaves open.
Extended BisectNearRoot(Ext target, const FastArc& fast, const SettledMidpoints& settled,
                        Extended lower, Extended upper, bool& met) {
    // Bounds and midpoints stay within [-90, 90]: their arithmetic cannot fault. The passes
    // whose midpoints all lie where the side is settled are taken in one step.
    int count = BisectTowardRange(settled.below, settled.above, kExactDoublePasses, lower, upper);
    Extended mid = 0;
    for (;;) {
        mid = (lower + upper) * 0.5L;
        bool above;
        if (mid > settled.above) {
            above = true;
        } else if (mid < settled.below) {
            above = false;
        } else if (mid >= settled.metFrom && mid <= settled.metTo) {
            met = true;
            return mid;
        } else {
            Ext d = Ext(fast.arc(mid)) - target;
            if (Abs(d).v <= kArcTolerance) {
                met = true;
                return mid;
            }
            above = d > 0;
        }
        Extended& bound = above ? upper : lower;
        // A pass that moves no bound repeats itself up to the pass limit, with the same midpoint.
        if (bound == mid) break;
        bound = mid;
        if (++count > kSearchPassLimit) break;
    }
    met = false;
    return mid;
}

Extended FastFootpoint(Extended northing, const FastArc& fast) {
    Ext target = Ext(northing) * Ext(kInverseScale);
    // Before any search: a target beyond the poles would otherwise take the full search.
    CheckFootpointNorthing(northing, target.v, fast.arcAtSouthPole, fast.arcAtNorthPole);
    const SettledMidpoints settled = SettleMidpoints(fast, target);
    bool met = false;
    Extended footpoint = BisectNearRoot(target, fast, settled, kSearchLower, kSearchUpper, met);
    if (met) return footpoint;
    return BisectNearRoot(target, fast, settled, kWideSearchLower, kWideSearchUpper, met);
}

const FastArc kGrs67FastArc{Grs67MeridianArc, &kGrs67ArcDouble, Grs67LinearTerm,
                            Grs67MeridianArc(-90), Grs67MeridianArc(90)};
const FastArc kGrs80FastArc{Grs80MeridianArc, &kGrs80ArcDouble, Grs80LinearTerm,
                            Grs80MeridianArc(-90), Grs80MeridianArc(90)};

}  // namespace

Extended Grs67MeridianArcNear(double latitude) { return ArcNear(kGrs67FastArc, latitude).arc; }
Extended Grs80MeridianArcNear(double latitude) { return ArcNear(kGrs80FastArc, latitude).arc; }

Extended Grs67FootpointLatitude(Extended northing) {
    return FastFootpoint(northing, kGrs67FastArc);
}
Extended Grs80FootpointLatitude(Extended northing) {
    return FastFootpoint(northing, kGrs80FastArc);
}

template <class E>
GridPoint Grs67GeodeticToTm2(Extended lon, Extended lat, double meridian) {
    return GeodeticToGrid<E>(kGrs67Shape, lon, lat, meridian);
}
template <class E>
GridPoint Grs80GeodeticToTm2(Extended lon, Extended lat, double meridian) {
    return GeodeticToGrid<E>(kGrs80Shape, lon, lat, meridian);
}
template <class E>
GeographicPoint Grs67Tm2ToGeographic(Extended e, Extended n, double meridian) {
    return Tm2ToGeographic<E>(kGrs67Shape, e, Grs67FootpointLatitude(n), meridian);
}
template <class E>
GeographicPoint Grs80Tm2ToGeographic(Extended e, Extended n, double meridian) {
    return Tm2ToGeographic<E>(kGrs80Shape, e, Grs80FootpointLatitude(n), meridian);
}
template GridPoint Grs67GeodeticToTm2<Ext>(Extended, Extended, double);
template GridPoint Grs80GeodeticToTm2<Ext>(Extended, Extended, double);
template GeographicPoint Grs67Tm2ToGeographic<Ext>(Extended, Extended, double);
template GeographicPoint Grs80Tm2ToGeographic<Ext>(Extended, Extended, double);
template GridPoint Grs67GeodeticToTm2<UncheckedExt>(Extended, Extended, double);
template GridPoint Grs80GeodeticToTm2<UncheckedExt>(Extended, Extended, double);
template GeographicPoint Grs67Tm2ToGeographic<UncheckedExt>(Extended, Extended, double);
template GeographicPoint Grs80Tm2ToGeographic<UncheckedExt>(Extended, Extended, double);

Extended Grs67GeodeticToTm2E(Extended lon, Extended lat, double meridian) {
    return GeodeticToEasting<Ext>(kGrs67Shape, lon, lat, meridian);
}
Extended Grs67GeodeticToTm2N(Extended lon, Extended lat, double meridian) {
    return GeodeticToNorthing<Ext>(kGrs67Shape, lon, lat, meridian);
}
Extended Grs80GeodeticToTm2E(Extended lon, Extended lat, double meridian) {
    return GeodeticToEasting<Ext>(kGrs80Shape, lon, lat, meridian);
}
Extended Grs80GeodeticToTm2N(Extended lon, Extended lat, double meridian) {
    return GeodeticToNorthing<Ext>(kGrs80Shape, lon, lat, meridian);
}

// The window's functions: about the parameter bar's central meridian, read at every call.
Extended Grs67GeodeticToTm2E(Extended lon, Extended lat) {
    return GeodeticToEasting<Ext>(kGrs67Shape, lon, lat, ConversionParameters.CentralMeridian);
}
Extended Grs67GeodeticToTm2N(Extended lon, Extended lat) {
    return GeodeticToNorthing<Ext>(kGrs67Shape, lon, lat, ConversionParameters.CentralMeridian);
}
Extended Grs80GeodeticToTm2E(Extended lon, Extended lat) {
    return GeodeticToEasting<Ext>(kGrs80Shape, lon, lat, ConversionParameters.CentralMeridian);
}
Extended Grs80GeodeticToTm2N(Extended lon, Extended lat) {
    return GeodeticToNorthing<Ext>(kGrs80Shape, lon, lat, ConversionParameters.CentralMeridian);
}

Extended Grs67Tm2ToLatitude(Extended e, Extended n) {
    return Tm2ToLatitude<Ext>(kGrs67Shape, e, n);
}
Extended Grs67Tm2ToLongitude(Extended e, Extended n, double meridian) {
    return Tm2ToLongitude<Ext>(kGrs67Shape, e, n, meridian);
}
Extended Grs80Tm2ToLongitude(Extended e, Extended n, double meridian) {
    return Tm2ToLongitude<Ext>(kGrs80Shape, e, n, meridian);
}
Extended Grs67Tm2ToLongitude(Extended e, Extended n) {
    return Tm2ToLongitude<Ext>(kGrs67Shape, e, n, ConversionParameters.CentralMeridian);
}
Extended Grs80Tm2ToLatitude(Extended e, Extended n) {
    return Tm2ToLatitude<Ext>(kGrs80Shape, e, n);
}
Extended Grs80Tm2ToLongitude(Extended e, Extended n) {
    return Tm2ToLongitude<Ext>(kGrs80Shape, e, n, ConversionParameters.CentralMeridian);
}

// 64-bit estimates of the one-pass functions (geodesy/estimates.h).
namespace {

struct EstimateShape {
    double a;
    double e2;
    double secondE2;
    const ArcSeriesDouble* series;
};
const EstimateShape kGrs67Estimate{static_cast<double>(kGrs67Shape.a),
                                   static_cast<double>(kGrs67Shape.e2),
                                   static_cast<double>(kGrs67Shape.secondE2), &kGrs67ArcDouble};
const EstimateShape kGrs80Estimate{static_cast<double>(kGrs80Shape.a),
                                   static_cast<double>(kGrs80Shape.e2),
                                   static_cast<double>(kGrs80Shape.secondE2), &kGrs80ArcDouble};

template <class T>
BasicGridEstimate<T> ForwardEstimate(const EstimateShape& shape, T deltaLongitude, T latitude,
                                     BasicSineCosine<T> latitudeSC) {
    const T p = deltaLongitude * 0.36;  // units of 10^4 arcseconds
    const T s = static_cast<double>(kForwardArcsecondSine.v);
    const T sinPhi = latitudeSC.sin, c = latitudeSC.cos;
    const T nu = shape.a / Sqrt(1 - sinPhi * (sinPhi * shape.e2));
    const T eta2 = c * (c * shape.secondE2);
    const T t = sinPhi / c;
    const T t2 = t * t, t4 = t2 * t2;
    const T c2 = c * c, sp = s * p, sp2 = sp * sp;

    const T e1 = nu * c * sp;
    const T e3 = e1 * c2 * sp2 * (1.0 / 6) * ((1 - t2) + eta2);
    const T e5 = e1 * c2 * c2 * sp2 * sp2 * (1.0 / 120) *
                 ((((5 - 18 * t2) + t4) + 14 * eta2) - 58 * t2 * eta2);
    const T easting = ((e1 + e3) + e5) * kTm2Scale + kTm2FalseEasting;

    const T n2 = nu * sinPhi * c * sp2 * 0.5;
    const T n4 = n2 * c2 * sp2 * (1.0 / 12) * (((5 - t2) + 9 * eta2) + 4 * eta2 * eta2);
    const T n6 = n2 * c2 * c2 * sp2 * sp2 * (1.0 / 360) *
                 ((((61 - 58 * t2) + t4) + 270 * eta2) - 330 * t2 * eta2);
    // The arc's periodic terms from the sine and cosine of 2 phi by the double-angle formulas.
    const BasicPeriodicPart<T> periodic = PeriodicPartAt(
        *shape.series, BasicSineCosine<T>{2 * sinPhi * c, (c - sinPhi) * (c + sinPhi)});
    const T arc = shape.series->linear * latitude + periodic.value;
    const T northing = (arc + ((n2 + n4) + n6)) * kTm2Scale;
    return {easting, northing};
}

// The footpoint by Newton's method on the 64-bit arc, from the linear term alone: the first
// step lands within 2e-6 degree of the root, the second within 1e-15 (the search's midpoint lies
// within its tolerance of the same root). One call for the sine and cosine of 2 phi at the start;
// the steps, at most 0.146 degree, turn them, and the half-angle formulas give phi's own.
template <class T>
struct FootpointEstimate {
    T degrees;
    BasicSineCosine<T> phi;
};
template <class T>
FootpointEstimate<T> EstimateFootpoint(const ArcSeriesDouble& series, T target) {
    const auto newtonStep = [&](T root, BasicSineCosine<T> twoPhi) {
        const BasicPeriodicPart<T> p = PeriodicPartAt(series, twoPhi);
        return root - ((series.linear * root + p.value) - target) / (series.linear + p.slope);
    };
    const T root0 = target / series.linear;
    BasicSineCosine<T> twoPhi = SineCosineOf(2.0 * (root0 * kDegToRadDouble));
    const T root1 = newtonStep(root0, twoPhi);
    const T turn = 2.0 * ((root1 - root0) * kDegToRadDouble);
    twoPhi = TurnedOrOwn(twoPhi, turn, 2.0 * (root1 * kDegToRadDouble));
    const T root2 = newtonStep(root1, twoPhi);
    // cos phi = sqrt((1 + cos 2phi) / 2) loses nothing below 45 degrees, the region's edge.
    const T cosPhi1 = Sqrt((1 + twoPhi.cos) * 0.5);
    const T lastStep = (root2 - root1) * kDegToRadDouble;
    const BasicSineCosine<T> phi = TurnedOrOwn(
        BasicSineCosine<T>{twoPhi.sin / (2 * cosPhi1), cosPhi1}, lastStep, root2 * kDegToRadDouble);
    return {root2, phi};
}

template <class T>
BasicGeographicEstimate<T> InverseEstimate(const EstimateShape& shape, T easting, T northing) {
    const FootpointEstimate<T> foot = EstimateFootpoint(*shape.series, northing / kTm2Scale);
    const T footpoint = foot.degrees;
    const T sinPhi = foot.phi.sin, c = foot.phi.cos;
    const T w1 = 1 - sinPhi * (sinPhi * shape.e2);
    const T nu1 = shape.a / Sqrt(w1);
    const T rho1 = nu1 * (1 - shape.e2) / w1;
    const T eta2 = c * (c * shape.secondE2);
    const T t1 = sinPhi / c;
    const T t2 = t1 * t1, t4 = t2 * t2;
    const T sigma = static_cast<double>(kInverseArcsecondSine.v);
    // The reduced easting in metres over nu1: the series' powers of 10^6 cancel.
    const T x = (easting - kTm2FalseEasting) / kTm2Scale / nu1;
    const T x2 = x * x;

    const T l2 = t1 * nu1 / (sigma * 2 * rho1) * x2;
    const T l4 = t1 * nu1 / (sigma * 24 * rho1) * x2 * x2 *
                 ((((5 + 3 * t2) + eta2) - 4 * eta2 * eta2) - 9 * t2 * eta2);
    const T l6 = t1 * nu1 / (sigma * 720 * rho1) * x2 * x2 * x2 *
                 ((((61 + 90 * t2) + 45 * t4) + 46 * eta2) - 252 * t2 * eta2);
    const T fromFootpoint = ((l2 - l4) + l6) * (1.0 / 3600);
    const T latitude = footpoint - fromFootpoint;
    const T turn = -fromFootpoint * kDegToRadDouble;
    const BasicSineCosine<T> latitudeSC = TurnedOrOwn(foot.phi, turn, latitude * kDegToRadDouble);

    const T g1 = x / (sigma * c);
    const T g3 = g1 * x2 * (1.0 / 6) * ((1 + 2 * t2) + eta2);
    const T g5 =
        g1 * x2 * x2 * (1.0 / 120) * ((((5 + 28 * t2) + 24 * t4) + 6 * eta2) + 8 * t2 * eta2);
    const T deltaLongitude = ((g1 - g3) + g5) * (1.0 / 3600);
    return {deltaLongitude, latitude, footpoint, latitudeSC.sin, latitudeSC.cos};
}

}  // namespace

template <class T>
BasicGridEstimate<T> Grs67GeodeticToTm2Estimate(T deltaLongitude, T latitude, T sinLatitude,
                                                T cosLatitude) {
    return ForwardEstimate(kGrs67Estimate, deltaLongitude, latitude,
                           BasicSineCosine<T>{sinLatitude, cosLatitude});
}
template <class T>
BasicGridEstimate<T> Grs80GeodeticToTm2Estimate(T deltaLongitude, T latitude, T sinLatitude,
                                                T cosLatitude) {
    return ForwardEstimate(kGrs80Estimate, deltaLongitude, latitude,
                           BasicSineCosine<T>{sinLatitude, cosLatitude});
}
template <class T>
BasicGeographicEstimate<T> Grs67Tm2ToGeographicEstimate(T easting, T northing) {
    return InverseEstimate(kGrs67Estimate, easting, northing);
}
template <class T>
BasicGeographicEstimate<T> Grs80Tm2ToGeographicEstimate(T easting, T northing) {
    return InverseEstimate(kGrs80Estimate, easting, northing);
}
#define KESTROME_TM2_ESTIMATES(T)                                           \
    template BasicGridEstimate<T> Grs67GeodeticToTm2Estimate(T, T, T, T);   \
    template BasicGridEstimate<T> Grs80GeodeticToTm2Estimate(T, T, T, T);   \
    template BasicGeographicEstimate<T> Grs67Tm2ToGeographicEstimate(T, T); \
    template BasicGeographicEstimate<T> Grs80Tm2ToGeographicEstimate(T, T);
KESTROME_TM2_ESTIMATES(double)
KESTROME_TM2_ESTIMATES(EstimateLanes)
#undef KESTROME_TM2_ESTIMATES

}  // namespace kestrome
