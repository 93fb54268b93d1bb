#include "geodesy/estimates.h"

#include <cmath>

#include "geodesy/ellipsoid.h"
#include "geodesy/shared_steps.h"
#include "geodesy/small_angles.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

constexpr double kDegToRad = static_cast<double>(DegToRad);

struct Cartesian {
    double x, y, z;
};

struct CartesianShapeEstimate {
    double a;
    double e2;
};
constexpr CartesianShapeEstimate kGrs67{static_cast<double>(Grs67Ellipsoid.SemiMajorAxis),
                                        static_cast<double>(Grs67CartesianE2)};
constexpr CartesianShapeEstimate kWgs84{static_cast<double>(Wgs84Ellipsoid.SemiMajorAxis),
                                        static_cast<double>(EccentricitySquared(Wgs84Ellipsoid))};
constexpr CartesianShapeEstimate kGrs80{static_cast<double>(Grs80Ellipsoid.SemiMajorAxis),
                                        static_cast<double>(EccentricitySquared(Grs80Ellipsoid))};

// The region the bounds are known for.
constexpr double kMinRegionLatitude = 5, kMaxRegionLatitude = 45;
constexpr double kMinLongitude = 100, kMaxLongitude = 140;
constexpr double kMaxGridOffset = 8;  // degrees of longitude from the central meridian
constexpr double kMaxEastingOffset = 900000;
constexpr double kMaxHeight = 10000;
// Longitudes and meridians for which GridStageAbout moves a longitude exactly: all within one
// binade of the extended type, [64, 128), with room.
constexpr double kMinExactLongitude = 65, kMaxExactLongitude = 127;
// A step within this of the latitude iteration's tolerance could stop one iteration apart from
// the chain's (64-bit steps are off by about 1e-16 rad).
constexpr double kLatitudeStopMargin = 1e-9;
// Far more steps than any point in the region takes.
constexpr int kMaxLatitudeSteps = 8;

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

Cartesian Of(const Triple<double>& t) { return {t.X, t.Y, t.Z}; }

Cartesian GeodeticToCartesian(const CartesianShapeEstimate& shape, SineCosine latitudeSC,
                              SineCosine longitudeSC, double height) {
    return Of(GeodeticToCartesianFromSines<double>(
        shape.a, shape.e2, latitudeSC, [&] { return longitudeSC; }, height));
}

// The sine and cosine of a central meridian, kept for the next point, which nearly always has
// the same.
SineCosine MeridianSineCosine(double meridian) {
    thread_local double last = NAN;
    thread_local SineCosine lastSC{};
    if (meridian != last) {
        lastSC = SineCosineOf(meridian * kDegToRad);
        last = meridian;
    }
    return lastSC;
}

Cartesian ShiftFromGrs67(const ShiftParameters& s, Cartesian p) {
    return Of(ShiftToWgs84<double>(s, p.x, p.y, p.z));
}
Cartesian ShiftToGrs67(const ShiftParameters& s, Cartesian p) {
    return Of(ShiftFromWgs84<double>(s, p.x, p.y, p.z));
}
Cartesian ToTwd97Frame(Cartesian p) { return Of(FrameToTwd97<double>(p.x, p.y, p.z)); }
Cartesian FromTwd97Frame(Cartesian p) { return Of(FrameFromTwd97<double>(p.x, p.y, p.z)); }

// The chain's latitude iteration in 64-bit floats (geodesy/shared_steps.h); false when a stop
// is too close to call.
bool CartesianToGeographic(const CartesianShapeEstimate& shape, Cartesian c, double& longitude,
                           double& latitude, SineCosine& latitudeSC) {
    if (!(c.x < 0 && c.y > 0 && c.z > 0)) return false;  // east of 90 degrees, north
    longitude = std::atan(c.y / c.x) / kDegToRad + 180;
    int steps = 0;
    const auto tooCloseToCall = [&steps](double step) {
        return ++steps > kMaxLatitudeSteps ||
               std::fabs(step - kLatitudeTolerance) <= kLatitudeStopMargin;
    };
    double tangent;
    if (!CartesianToLatitudeSteps(shape.a, shape.e2, c.x, c.y, c.z, tooCloseToCall, latitude,
                                  &tangent))
        return false;
    const double cosine = 1 / std::sqrt(1 + tangent * tangent);
    latitudeSC = {tangent * cosine, cosine};
    return true;
}

bool EstimateGrid(const ConversionChain& chain, double gridMeridian, double sourceMeridian,
                  bool grid, SineCosine latitudeSC, ChainEstimate& out);

// Stage 1 of a TM2 source, about its central meridian; false outside the region.
bool EstimateTm2Source(Datum datum, Extended first, Extended second, GeographicEstimate& out) {
    const double easting = static_cast<double>(first);
    const double northing = static_cast<double>(second);
    if (!Within(easting - kTm2FalseEasting, -kMaxEastingOffset, kMaxEastingOffset) ||
        !Within(northing, 0, 1e7))
        return false;
    out = datum == Datum::Grs67 ? Grs67Tm2ToGeographicEstimate(easting, northing)
                                : Grs80Tm2ToGeographicEstimate(easting, northing);
    return Within(out.Footpoint, kMinRegionLatitude, kMaxRegionLatitude) &&
           Within(out.DeltaLongitude, -kMaxGridOffset, kMaxGridOffset);
}

}  // namespace

bool EstimateTm2DeltaLongitude(Datum datum, Extended easting, Extended northing,
                               double& deltaLongitude) {
    GeographicEstimate g;
    if (!EstimateTm2Source(datum, easting, northing, g)) return false;
    deltaLongitude = g.DeltaLongitude;
    return true;
}

bool EstimateChain(const ConversionChain& chain, const Conversion& conversion, InputFormat input,
                   Extended first, Extended second, Extended height, double gridMeridian, bool grid,
                   ChainEstimate& out) {
    // Only the chains FindChain gives are known here (not one built around a fitted
    // transformation).
    if (&chain != FindChain(chain.Source, chain.Target)) return false;
    const double h = static_cast<double>(height);
    if (!Within(h, -kMaxHeight, kMaxHeight)) return false;
    const double sourceMeridian = conversion.Source.CentralMeridian;
    const ShiftParameters& shift = conversion.Transformation.Shift;

    // Stage 1: the source point in the Cartesian frame of its datum.
    double longitude, latitude;
    // Their sines and cosines: from the TM2 stage's own, turned, or from the library's.
    SineCosine longitudeSC, latitudeSC;
    if (chain.Source == Datum::Wgs84 || input == InputFormat::LonLat) {
        longitude = static_cast<double>(first);
        latitude = static_cast<double>(second);
        longitudeSC = SineCosineOf(longitude * kDegToRad);
        latitudeSC = SineCosineOf(latitude * kDegToRad);
    } else {
        GeographicEstimate g;
        if (!Within(sourceMeridian, kMinLongitude, kMaxLongitude) ||
            !EstimateTm2Source(chain.Source, first, second, g))
            return false;
        longitude = g.DeltaLongitude + sourceMeridian;
        latitude = g.Latitude;
        out.SourceDeltaLongitude = g.DeltaLongitude;
        // Within 8 degrees of the meridian (EstimateTm2Source), under kSmallAngleLimit.
        longitudeSC = TurnedBy(MeridianSineCosine(sourceMeridian), g.DeltaLongitude * kDegToRad);
        latitudeSC = {g.SinLatitude, g.CosLatitude};
    }
    if (!Within(longitude, kMinLongitude, kMaxLongitude) ||
        !Within(latitude, kMinRegionLatitude, kMaxRegionLatitude))
        return false;

    // Within one datum stages 1 and 2 are one: the source's longitude and latitude.
    if (!chain.HasCartesian()) {
        out.Longitude = longitude;
        out.Latitude = latitude;
        return EstimateGrid(chain, gridMeridian, sourceMeridian, grid, latitudeSC, out);
    }

    // Stage 2: through the WGS84 frame to the target's geographic coordinates.
    Cartesian c;
    switch (chain.Source) {
        case Datum::Wgs84:
            c = GeodeticToCartesian(kWgs84, latitudeSC, longitudeSC, h);
            break;
        case Datum::Grs67:
            c = ShiftFromGrs67(shift, GeodeticToCartesian(kGrs67, latitudeSC, longitudeSC, h));
            break;
        case Datum::Twd97:
            c = FromTwd97Frame(GeodeticToCartesian(kGrs80, latitudeSC, longitudeSC, h));
            break;
    }
    const CartesianShapeEstimate* targetShape = &kWgs84;
    if (chain.Target == Datum::Grs67) {
        c = ShiftToGrs67(shift, c);
        targetShape = &kGrs67;
    } else if (chain.Target == Datum::Twd97) {
        c = ToTwd97Frame(c);
        targetShape = &kGrs80;
    }
    if (!CartesianToGeographic(*targetShape, c, out.Longitude, out.Latitude, latitudeSC) ||
        !Within(out.Longitude, kMinLongitude, kMaxLongitude) ||
        !Within(out.Latitude, kMinRegionLatitude, kMaxRegionLatitude))
        return false;
    return EstimateGrid(chain, gridMeridian, sourceMeridian, grid, latitudeSC, out);
}

namespace {

// Stage 3: the target's grid, whose stage must also be known to run without a fault.
bool EstimateGrid(const ConversionChain& chain, double gridMeridian, double sourceMeridian,
                  bool grid, SineCosine latitudeSC, ChainEstimate& out) {
    if (std::isnan(gridMeridian)) return !grid;
    if (!chain.HasGrid() || !Within(out.Longitude - gridMeridian, -kMaxGridOffset, kMaxGridOffset))
        return false;
    for (double v : {out.Longitude, gridMeridian, sourceMeridian,
                     out.Longitude - gridMeridian + sourceMeridian})
        if (!Within(v, kMinExactLongitude, kMaxExactLongitude)) return false;
    if (grid) {
        const double delta = out.Longitude - gridMeridian;
        const GridEstimate g =
            chain.Target == Datum::Grs67
                ? Grs67GeodeticToTm2Estimate(delta, out.Latitude, latitudeSC.sin, latitudeSC.cos)
                : Grs80GeodeticToTm2Estimate(delta, out.Latitude, latitudeSC.sin, latitudeSC.cos);
        out.Easting = g.Easting;
        out.Northing = g.Northing;
    }
    return true;
}

}  // namespace

}  // namespace kestrome
