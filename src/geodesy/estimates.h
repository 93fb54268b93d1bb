#pragma once
// The chains' results in 64-bit arithmetic, for points in and around Taiwan: within a stated
// bound of the extended chain's own values, at a fraction of the cost. A writer whose digits no
// value within the bound can change writes them from the estimate (SettledFloatToChars in
// text/number_text.h) and runs the chain itself only for the rest.
#include "geodesy/chains.h"

namespace kestrome {

// How far an estimate may lie from the chain's value: easting and northing in metres, longitude
// and latitude in degrees (about the same distance). The footpoint search's own tolerance
// (1e-7 m of arc) is most of it; the 64-bit roundings add a few nanometres.
inline constexpr double kEstimateMetreBound = 1e-6;
inline constexpr double kEstimateDegreeBound = 2e-11;

struct GridEstimate {
    double Easting, Northing;
};
struct GeographicEstimate {
    double DeltaLongitude;  // from the central meridian
    double Latitude;
    double Footpoint;
    double SinLatitude, CosLatitude;
};

// The TM2 grid one way or the other, each term as the extended one-pass functions form it.
// The latitude comes with its sine and cosine, which the estimates of the earlier stages have at
// hand.
GridEstimate Grs67GeodeticToTm2Estimate(double deltaLongitude, double latitude, double sinLatitude,
                                        double cosLatitude);
GridEstimate Grs80GeodeticToTm2Estimate(double deltaLongitude, double latitude, double sinLatitude,
                                        double cosLatitude);
GeographicEstimate Grs67Tm2ToGeographicEstimate(double easting, double northing);
GeographicEstimate Grs80Tm2ToGeographicEstimate(double easting, double northing);

struct ChainEstimate {
    double Longitude = 0, Latitude = 0;  // the target's, degrees
    double Easting = 0, Northing = 0;    // the target's TM2, when a grid was asked for
    double SourceDeltaLongitude = 0;     // a TM2 source's (EstimateTm2DeltaLongitude)
};

// A TM2 point's longitude from the central meridian of its grid (GRS67's, else GRS80's), degrees:
// false, with nothing estimated, outside the region of EstimateChain.
bool EstimateTm2DeltaLongitude(Datum datum, Extended easting, Extended northing,
                               double& deltaLongitude);

// For one of the six chains (a chain of another kind is never estimated): the target longitude and
// latitude, and with `grid` its TM2 about `gridMeridian` (GridStageAbout). False, with nothing
// estimated, outside the region the bounds are known for (given and computed latitudes 5 to 45
// degrees, longitudes 100 to 140 degrees and within 8 of the meridians, TM2 eastings within
// 900 km of the false easting, heights within 10 km), or where the latitude iteration's stop lies
// too close to call: only the chain can answer there, and it is the only one that reports faults.
// A `gridMeridian` is checked whenever it is not NaN, since the chain's grid stage also runs to
// report its faults.
// The source's central meridian and the shift are the conversion's.
bool EstimateChain(const ConversionChain& chain, const Conversion& conversion, InputFormat input,
                   Extended first, Extended second, Extended height, double gridMeridian, bool grid,
                   ChainEstimate& out);

}  // namespace kestrome
