/*
 * Holds one table row for each ordered pair of distinct datums, made of functions that run in
 * turn: source coordinates to a Cartesian triple, the triple to longitude and latitude, and those
 * to a grid point. The datum change sits in the first step or the second, so the triple is in the
 * source's frame for Wgs84ToGrs67 and Grs67ToWgs84, and in the target's for the other four. Rows
 * that end in WGS84 have no grid step.
 */
#include "geodesy/reference_chains.h"

#include "geodesy/cartesian.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

using GridToAngle = Extended (*)(Extended, Extended);
using GridToAngleAbout = Extended (*)(Extended, Extended, double);
using GeodeticToXY = Extended (*)(Extended, Extended, Extended);
using GeodeticToZ = Extended (*)(Extended, Extended);
using CartesianToLatitudeFunction = Extended (*)(Extended, Extended, Extended);

// The parameter types pick the longitude overloads that take the meridian as an argument; the
// two-argument ones read the shared ConversionParameters instead of this conversion's meridian.
template <GridToAngleAbout ToLongitude, GridToAngle ToLatitude, GeodeticToXY ToX, GeodeticToXY ToY,
          GeodeticToZ ToZ>
CartesianTriple SourceTriple(const Conversion& c, Extended first, Extended second, Extended h,
                             InputFormat format) {
    Extended longitude = first, latitude = second;
    if (format == InputFormat::Tm2) {
        // Both calls take the raw easting and northing, and each runs its own footpoint search.
        // Longitude goes first, so its fault is the one that surfaces when both would fail.
        longitude = ToLongitude(first, second, c.Source.CentralMeridian);
        latitude = ToLatitude(first, second);
    }
    Extended x = ToX(longitude, latitude, h);
    Extended y = ToY(longitude, latitude, h);
    Extended z = ToZ(latitude, h);
    return {x, y, z};
}

// The format is ignored: WGS84 input is read as longitude and latitude, in that order.
CartesianTriple Wgs84Triple(const Conversion&, Extended lon, Extended lat, Extended h,
                            InputFormat) {
    Extended x = Wgs84GeodeticToX(lon, lat, h);
    Extended y = Wgs84GeodeticToY(lon, lat, h);
    Extended z = Wgs84GeodeticToZ(lat, h);
    return {x, y, z};
}
constexpr auto Grs67Triple = SourceTriple<Grs67Tm2ToLongitude, Grs67Tm2ToLatitude, Grs67GeodeticToX,
                                          Grs67GeodeticToY, Grs67GeodeticToZ>;
constexpr auto Twd97Triple = SourceTriple<Grs80Tm2ToLongitude, Grs80Tm2ToLatitude, Grs80GeodeticToX,
                                          Grs80GeodeticToY, Grs80GeodeticToZ>;

// Longitude needs only X and Y; latitude depends on the ellipsoid, so its function is the template
// parameter.
template <CartesianToLatitudeFunction ToLatitude>
GeographicPoint Geographic(const Conversion&, const CartesianTriple& p) {
    Extended longitude = CartesianToLongitude(p.X, p.Y);
    Extended latitude = ToLatitude(p.X, p.Y, p.Z);
    return {longitude, latitude};
}

template <GridToAngleAbout ToEasting, GridToAngleAbout ToNorthing, bool Narrow>
GridPoint Grid(const Conversion& c, const GeographicPoint& g) {
    Extended e = ToEasting(g.Longitude, g.Latitude, c.Target.CentralMeridian);
    Extended n = ToNorthing(g.Longitude, g.Latitude, c.Target.CentralMeridian);
    // Set for the rows between GRS67 and TWD97, whose grid results are narrowed to 64-bit floats;
    // the rows from WGS84 keep extended values.
    if (Narrow) return {NarrowToDouble(e), NarrowToDouble(n)};
    return {e, n};
}

// The reference points into the conversion, so it must not outlive c.
const ShiftParameters& ShiftOf(const Conversion& c) { return c.Transformation.Shift; }

const ConversionChain kChains[] = {
    {"Wgs84ToGrs67", Datum::Wgs84, Datum::Grs67, Wgs84Triple,
     [](const Conversion& c, const CartesianTriple& p) {
         return Geographic<Grs67CartesianToLatitude>(c, Wgs84CartesianToGrs67(ShiftOf(c), p));
     },
     Grid<Grs67GeodeticToTm2E, Grs67GeodeticToTm2N, false>},
    {"Wgs84ToTwd97", Datum::Wgs84, Datum::Twd97,
     [](const Conversion& c, Extended lon, Extended lat, Extended h, InputFormat f) {
         return Wgs84CartesianToTwd97(Wgs84Triple(c, lon, lat, h, f));
     },
     Geographic<Grs80CartesianToLatitude>, Grid<Grs80GeodeticToTm2E, Grs80GeodeticToTm2N, false>},
    {"Grs67ToWgs84", Datum::Grs67, Datum::Wgs84, Grs67Triple,
     [](const Conversion& c, const CartesianTriple& p) {
         return Geographic<Wgs84CartesianToLatitude>(c, Grs67CartesianToWgs84(ShiftOf(c), p));
     },
     nullptr},
    {"Grs67ToTwd97", Datum::Grs67, Datum::Twd97,
     [](const Conversion& c, Extended a, Extended b, Extended h, InputFormat f) {
         // The inner call goes through WGS84 with the conversion's own shift; the outer step takes
         // no shift parameters.
         return Wgs84CartesianToTwd97(
             Grs67CartesianToWgs84(ShiftOf(c), Grs67Triple(c, a, b, h, f)));
     },
     Geographic<Grs80CartesianToLatitude>, Grid<Grs80GeodeticToTm2E, Grs80GeodeticToTm2N, true>},
    {"Twd97ToGrs67", Datum::Twd97, Datum::Grs67,
     [](const Conversion& c, Extended a, Extended b, Extended h, InputFormat f) {
         return Wgs84CartesianToGrs67(ShiftOf(c),
                                      Twd97CartesianToWgs84(Twd97Triple(c, a, b, h, f)));
     },
     Geographic<Grs67CartesianToLatitude>, Grid<Grs67GeodeticToTm2E, Grs67GeodeticToTm2N, true>},
    {"Twd97ToWgs84", Datum::Twd97, Datum::Wgs84,
     [](const Conversion& c, Extended a, Extended b, Extended h, InputFormat f) {
         return Twd97CartesianToWgs84(Twd97Triple(c, a, b, h, f));
     },
     Geographic<Wgs84CartesianToLatitude>, nullptr},
};

}  // namespace

// The pointer leads into the static table, so the caller does not own it. Equal datums match no
// row and give nullptr.
const ConversionChain* FindReferenceChain(Datum source, Datum target) {
    for (const ConversionChain& chain : kChains)
        if (chain.Source == source && chain.Target == target) return &chain;
    return nullptr;
}

}  // namespace kestrome
