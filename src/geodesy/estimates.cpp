#include "geodesy/estimates.h"

#include <cmath>
#include <stdexcept>

#include "geodesy/ellipsoid.h"
#include "geodesy/lanes.h"
#include "geodesy/shared_steps.h"
#include "geodesy/small_angles.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

constexpr double kDegToRad = static_cast<double>(DegToRad);

struct CartesianShapeEstimate {
    double a;
    double e2;
};
constexpr CartesianShapeEstimate ShapeEstimateOf(Datum d) {
    const CartesianShape shape = CartesianShapeOf(d);
    return {static_cast<double>(shape.a), static_cast<double>(shape.e2)};
}
constexpr CartesianShapeEstimate kGrs67 = ShapeEstimateOf(Datum::Grs67);
constexpr CartesianShapeEstimate kWgs84 = ShapeEstimateOf(Datum::Wgs84);
constexpr CartesianShapeEstimate kGrs80 = ShapeEstimateOf(Datum::Twd97);

// The datum's shape. Each datum is named (no default): a new one must say its shape here and
// its step to and from the WGS84 frame below, or the build fails (-Werror=switch).
const CartesianShapeEstimate& ShapeEstimate(Datum d) {
    switch (d) {
        case Datum::Wgs84:
            return kWgs84;
        case Datum::Grs67:
            return kGrs67;
        case Datum::Twd97:
            return kGrs80;
    }
    throw std::logic_error("a datum without a Cartesian shape");
}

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

template <class T>
bool Within(T v, double lo, double hi) {
    return v >= lo && v <= hi;
}

template <class T>
BasicSineCosine<T> SameInEachLane(SineCosine a) {
    return {T(a.sin), T(a.cos)};
}

// A longitude input's sine and cosine are turned from this meridian's where it lies near.
constexpr double kReferenceMeridian = 121;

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

// A step within kLatitudeStopMargin of the latitude iteration's tolerance is too close to call;
// so, for points taken together, is a step at which one would stop and another go on.
bool LatitudeStepTooCloseToCall(double step) {
    return std::fabs(step - kLatitudeTolerance) <= kLatitudeStopMargin;
}
template <int N>
bool LatitudeStepTooCloseToCall(DoubleLanes<N> step) {
    for (int i = 0; i < N; ++i)
        if (LatitudeStepTooCloseToCall(step.lane[i]) ||
            (step.lane[i] < kLatitudeTolerance) != (step.lane[0] < kLatitudeTolerance))
            return true;
    return false;
}

// The chain's latitude iteration in 64-bit floats (geodesy/shared_steps.h); false when a stop
// is too close to call. The latitude's sine and cosine come from its tangent.
template <class T>
bool CartesianToGeographic(const CartesianShapeEstimate& shape, Triple<T> c, T& longitude,
                           T& latitude, BasicSineCosine<T>& latitudeSC) {
    if (!(c.X < 0 && c.Y > 0 && c.Z > 0)) return false;  // east of 90 degrees, north
    longitude = ArcTan(c.Y / c.X) / kDegToRad + 180;
    int steps = 0;
    const auto tooCloseToCall = [&steps](T step) {
        return ++steps > kMaxLatitudeSteps || LatitudeStepTooCloseToCall(step);
    };
    T tangent;
    if (!CartesianToLatitudeSteps(T(shape.a), T(shape.e2), c.X, c.Y, c.Z, tooCloseToCall, latitude,
                                  &tangent))
        return false;
    const T cosine = 1 / Sqrt(1 + tangent * tangent);
    latitudeSC = {tangent * cosine, cosine};
    return true;
}

template <class T>
struct BasicChainEstimate {
    T Longitude, Latitude, Easting, Northing, SourceDeltaLongitude;
    BasicSineCosine<T> LatitudeSC;
};

// Stage 1 of a TM2 source, about its central meridian; false outside the region.
template <class T>
bool EstimateTm2Source(Datum datum, T easting, T northing, BasicGeographicEstimate<T>& out) {
    if (!Within(easting - kTm2FalseEasting, -kMaxEastingOffset, kMaxEastingOffset) ||
        !Within(northing, 0, 1e7))
        return false;
    const auto inRegion = [&out] {
        return Within(out.Footpoint, kMinRegionLatitude, kMaxRegionLatitude) &&
               Within(out.DeltaLongitude, -kMaxGridOffset, kMaxGridOffset);
    };
    switch (datum) {
        case Datum::Grs67:
            out = Grs67Tm2ToGeographicEstimate(easting, northing);
            return inRegion();
        case Datum::Twd97:
            out = Grs80Tm2ToGeographicEstimate(easting, northing);
            return inRegion();
        case Datum::Wgs84:
            return false;  // no grid
    }
    return false;
}

// The target's TM2 grid; false for a datum without one.
template <class T>
bool EstimateTm2Grid(Datum datum, T deltaLongitude, T latitude, BasicSineCosine<T> latitudeSC,
                     BasicGridEstimate<T>& g) {
    switch (datum) {
        case Datum::Grs67:
            g = Grs67GeodeticToTm2Estimate(deltaLongitude, latitude, latitudeSC.sin,
                                           latitudeSC.cos);
            return true;
        case Datum::Twd97:
            g = Grs80GeodeticToTm2Estimate(deltaLongitude, latitude, latitudeSC.sin,
                                           latitudeSC.cos);
            return true;
        case Datum::Wgs84:
            return false;  // no grid
    }
    return false;
}

// Stage 3: the target's grid, whose stage must also be known to run without a fault.
template <class T>
bool EstimateGrid(const ConversionChain& chain, double gridMeridian, double sourceMeridian,
                  bool grid, BasicChainEstimate<T>& out) {
    if (std::isnan(gridMeridian)) return !grid;
    if (!chain.HasGrid() || !Within(out.Longitude - gridMeridian, -kMaxGridOffset, kMaxGridOffset))
        return false;
    for (T v : {out.Longitude, T(gridMeridian), T(sourceMeridian),
                out.Longitude - gridMeridian + sourceMeridian})
        if (!Within(v, kMinExactLongitude, kMaxExactLongitude)) return false;
    if (grid) {
        const T delta = out.Longitude - gridMeridian;
        BasicGridEstimate<T> g;
        if (!EstimateTm2Grid(chain.Target, delta, out.Latitude, out.LatitudeSC, g)) return false;
        out.Easting = g.Easting;
        out.Northing = g.Northing;
    }
    return true;
}

// The chain in 64-bit floats, for one point or several (T is double or EstimateLanes); the checks
// on the inputs are the caller's.
template <class T>
bool EstimateChainSteps(const ConversionChain& chain, const Conversion& conversion,
                        InputFormat input, T first, T second, T h, double gridMeridian, bool grid,
                        BasicChainEstimate<T>& out) {
    const double sourceMeridian = conversion.Source.CentralMeridian;
    const ShiftParameters& shift = conversion.Transformation.Shift;

    // Stage 1: the source point in the Cartesian frame of its datum, from the longitude and
    // latitude and their sines and cosines: the TM2 stage's own, turned, or the library's.
    T longitude, latitude;
    BasicSineCosine<T> longitudeSC, latitudeSC;
    out.SourceDeltaLongitude = 0;
    if (chain.Source == Datum::Wgs84 || input == InputFormat::LonLat) {
        longitude = first;
        latitude = second;
        // Near Taiwan's meridian, turned from its sine and cosine (an exact difference: both
        // lie within a factor of two).
        const T fromReference = (longitude - kReferenceMeridian) * kDegToRad;
        longitudeSC = TurnedOrOwn(SameInEachLane<T>(MeridianSineCosine(kReferenceMeridian)),
                                  fromReference, longitude * kDegToRad);
        latitudeSC = SineCosineOf(latitude * kDegToRad);
    } else {
        BasicGeographicEstimate<T> g;
        if (!Within(sourceMeridian, kMinLongitude, kMaxLongitude) ||
            !EstimateTm2Source(chain.Source, first, second, g))
            return false;
        longitude = g.DeltaLongitude + sourceMeridian;
        latitude = g.Latitude;
        out.SourceDeltaLongitude = g.DeltaLongitude;
        // Within 8 degrees of the meridian (EstimateTm2Source), under kSmallAngleLimit.
        longitudeSC = TurnedBy(SameInEachLane<T>(MeridianSineCosine(sourceMeridian)),
                               g.DeltaLongitude * kDegToRad);
        latitudeSC = {g.SinLatitude, g.CosLatitude};
    }
    if (!Within(longitude, kMinLongitude, kMaxLongitude) ||
        !Within(latitude, kMinRegionLatitude, kMaxRegionLatitude))
        return false;

    // Within one datum stages 1 and 2 are one: the source's longitude and latitude.
    if (!chain.HasCartesian()) {
        out.Longitude = longitude;
        out.Latitude = latitude;
        out.LatitudeSC = latitudeSC;
        return EstimateGrid(chain, gridMeridian, sourceMeridian, grid, out);
    }

    // Stage 2: through the WGS84 frame to the target's geographic coordinates.
    const CartesianShapeEstimate& sourceShape = ShapeEstimate(chain.Source);
    Triple<T> c = GeodeticToCartesianFromSines<T>(
        T(sourceShape.a), T(sourceShape.e2), latitudeSC, [&] { return longitudeSC; }, h);
    switch (chain.Source) {
        case Datum::Wgs84:
            break;
        case Datum::Grs67:
            c = ShiftToWgs84<T>(shift, c.X, c.Y, c.Z);
            break;
        case Datum::Twd97:
            c = FrameFromTwd97<T>(c.X, c.Y, c.Z);
            break;
    }
    switch (chain.Target) {
        case Datum::Wgs84:
            break;
        case Datum::Grs67:
            c = ShiftFromWgs84<T>(shift, c.X, c.Y, c.Z);
            break;
        case Datum::Twd97:
            c = FrameToTwd97<T>(c.X, c.Y, c.Z);
            break;
    }
    if (!CartesianToGeographic(ShapeEstimate(chain.Target), c, out.Longitude, out.Latitude,
                               out.LatitudeSC) ||
        !Within(out.Longitude, kMinLongitude, kMaxLongitude) ||
        !Within(out.Latitude, kMinRegionLatitude, kMaxRegionLatitude))
        return false;
    return EstimateGrid(chain, gridMeridian, sourceMeridian, grid, out);
}

// What the caller checks before the steps: the height is within the region.
bool EstimableHeight(Extended height) {
    return Within(static_cast<double>(height), -kMaxHeight, kMaxHeight);
}

void Take(const BasicChainEstimate<double>& e, ChainEstimate& out) {
    out = {e.Longitude, e.Latitude, e.Easting, e.Northing, e.SourceDeltaLongitude};
}

}  // namespace

bool EstimateTm2DeltaLongitude(Datum datum, Extended easting, Extended northing,
                               double& deltaLongitude) {
    GeographicEstimate g;
    if (!EstimateTm2Source(datum, static_cast<double>(easting), static_cast<double>(northing), g))
        return false;
    deltaLongitude = g.DeltaLongitude;
    return true;
}

bool EstimateChain(const ConversionChain& chain, const Conversion& conversion, InputFormat input,
                   Extended first, Extended second, Extended height, double gridMeridian, bool grid,
                   ChainEstimate& out) {
    BasicChainEstimate<double> e;
    if (!EstimableHeight(height) ||
        !EstimateChainSteps(chain, conversion, input, static_cast<double>(first),
                            static_cast<double>(second), static_cast<double>(height), gridMeridian,
                            grid, e))
        return false;
    Take(e, out);
    return true;
}

bool EstimateChains(const ConversionChain& chain, const Conversion& conversion, InputFormat input,
                    const Extended first[kEstimateLanes], const Extended second[kEstimateLanes],
                    const Extended height[kEstimateLanes], double gridMeridian, bool grid,
                    ChainEstimate out[kEstimateLanes]) {
    BasicChainEstimate<EstimateLanes> e;
    const auto lanes = [](const Extended v[kEstimateLanes]) {
        EstimateLanes r;
        for (int i = 0; i < kEstimateLanes; ++i) r.lane[i] = static_cast<double>(v[i]);
        return r;
    };
    for (int i = 0; i < kEstimateLanes; ++i)
        if (!EstimableHeight(height[i])) return false;
    if (!EstimateChainSteps(chain, conversion, input, lanes(first), lanes(second), lanes(height),
                            gridMeridian, grid, e))
        return false;
    for (int i = 0; i < kEstimateLanes; ++i) {
        const auto lane = [i](EstimateLanes v) { return v.lane[i]; };
        Take({lane(e.Longitude),
              lane(e.Latitude),
              lane(e.Easting),
              lane(e.Northing),
              lane(e.SourceDeltaLongitude),
              {}},
             out[i]);
    }
    return true;
}

}  // namespace kestrome
