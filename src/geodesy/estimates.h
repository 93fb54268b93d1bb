#pragma once
// The chains' results in 64-bit arithmetic, for points in and around Taiwan: within a stated
// bound of the extended chain's own values, at a fraction of the cost. A writer whose digits no
// value within the bound can change writes them from the estimate (SettledFloatToChars in
// text/number_text.h) and runs the chain itself only for the rest.
#include "geodesy/chains.h"
#include "geodesy/lanes.h"

namespace kestrome {

// How far an estimate may lie from the chain's value: easting and northing in metres, longitude
// and latitude in degrees (about the same distance). The footpoint search's own tolerance
// (1e-7 m of arc) is most of it; the 64-bit roundings add a few nanometres.
inline constexpr double kEstimateMetreBound = 1e-6;
inline constexpr double kEstimateDegreeBound = 2e-11;

template <class T>
struct BasicGridEstimate {
    T Easting, Northing;
};
using GridEstimate = BasicGridEstimate<double>;
template <class T>
struct BasicGeographicEstimate {
    T DeltaLongitude;  // from the central meridian
    T Latitude;
    T Footpoint;
    T SinLatitude, CosLatitude;
};
using GeographicEstimate = BasicGeographicEstimate<double>;

// The TM2 grid one way or the other, each term as the extended one-pass functions form it; for
// one point (double) or several at once (EstimateLanes, geodesy/lanes.h). The latitude comes with
// its sine and cosine, which the estimates of the earlier stages have at hand.
template <class T>
BasicGridEstimate<T> Grs67GeodeticToTm2Estimate(T deltaLongitude, T latitude, T sinLatitude,
                                                T cosLatitude);
template <class T>
BasicGridEstimate<T> Grs80GeodeticToTm2Estimate(T deltaLongitude, T latitude, T sinLatitude,
                                                T cosLatitude);
template <class T>
BasicGeographicEstimate<T> Grs67Tm2ToGeographicEstimate(T easting, T northing);
template <class T>
BasicGeographicEstimate<T> Grs80Tm2ToGeographicEstimate(T easting, T northing);

struct ChainEstimate {
    double Longitude = 0, Latitude = 0;  // the target's, degrees
    double Easting = 0, Northing = 0;    // the target's TM2, when a grid was asked for
    double SourceDeltaLongitude = 0;     // a TM2 source's (EstimateTm2DeltaLongitude)
};

// A TM2 point's longitude from the central meridian of its grid (GRS67's, else GRS80's), degrees:
// false, with nothing estimated, outside the region of EstimateChain.
bool EstimateTm2DeltaLongitude(Datum datum, Extended easting, Extended northing,
                               double& deltaLongitude);

// For one of FindChain's chains with the conversion's shift (Transformer::UsesEstimates decides
// which conversions these stand in for; a chain around a fitted frame transformation is never
// estimated, since it is not what these compute): the target longitude and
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

// kEstimateLanes points of one conversion at once (geodesy/lanes.h), each as EstimateChain
// would: false, with nothing estimated, unless all are within the region and their latitude
// iterations stop alike; each point then goes on alone. Several times as many points a second
// as EstimateChain.
bool EstimateChains(const ConversionChain& chain, const Conversion& conversion, InputFormat input,
                    const Extended first[kEstimateLanes], const Extended second[kEstimateLanes],
                    const Extended height[kEstimateLanes], double gridMeridian, bool grid,
                    ChainEstimate out[kEstimateLanes]);

}  // namespace kestrome
