#include "geodesy/reference_chains.h"

#include "geodesy/cartesian.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

using GridToAngle = Extended (*)(Extended, Extended);
using GeodeticToXY = Extended (*)(Extended, Extended, Extended);
using GeodeticToZ = Extended (*)(Extended, Extended);
using CartesianToLatitudeFunction = Extended (*)(Extended, Extended, Extended);

template <GridToAngle ToLongitude, GridToAngle ToLatitude, GeodeticToXY ToX, GeodeticToXY ToY,
          GeodeticToZ ToZ>
CartesianTriple SourceTriple(Extended first, Extended second, Extended h, InputFormat format) {
    Extended longitude = first, latitude = second;
    if (format == InputFormat::Tm2) {
        longitude = ToLongitude(first, second);
        latitude = ToLatitude(first, second);
    }
    Extended x = ToX(longitude, latitude, h);
    Extended y = ToY(longitude, latitude, h);
    Extended z = ToZ(latitude, h);
    return {x, y, z};
}

CartesianTriple Wgs84Triple(Extended lon, Extended lat, Extended h, InputFormat) {
    Extended x = Wgs84GeodeticToX(lon, lat, h);
    Extended y = Wgs84GeodeticToY(lon, lat, h);
    Extended z = Wgs84GeodeticToZ(lat, h);
    return {x, y, z};
}
constexpr auto Grs67Triple = SourceTriple<Grs67Tm2ToLongitude, Grs67Tm2ToLatitude, Grs67GeodeticToX,
                                          Grs67GeodeticToY, Grs67GeodeticToZ>;
constexpr auto Twd97Triple = SourceTriple<Grs80Tm2ToLongitude, Grs80Tm2ToLatitude, Grs80GeodeticToX,
                                          Grs80GeodeticToY, Grs80GeodeticToZ>;

template <CartesianToLatitudeFunction ToLatitude>
GeographicPoint Geographic(const CartesianTriple& p) {
    Extended longitude = CartesianToLongitude(p.X, p.Y);
    Extended latitude = ToLatitude(p.X, p.Y, p.Z);
    return {longitude, latitude};
}

template <GridToAngle ToEasting, GridToAngle ToNorthing, bool Narrow>
GridPoint Grid(const GeographicPoint& g) {
    Extended e = ToEasting(g.Longitude, g.Latitude);
    Extended n = ToNorthing(g.Longitude, g.Latitude);
    if (Narrow) return {NarrowToDouble(e), NarrowToDouble(n)};
    return {e, n};
}

const ConversionChain kChains[] = {
    {"Wgs84ToGrs67", Datum::Wgs84, Datum::Grs67, Wgs84Triple,
     [](const CartesianTriple& p) {
         return Geographic<Grs67CartesianToLatitude>(Wgs84CartesianToGrs67(p));
     },
     Grid<Grs67GeodeticToTm2E, Grs67GeodeticToTm2N, false>},
    {"Wgs84ToTwd97", Datum::Wgs84, Datum::Twd97,
     [](Extended lon, Extended lat, Extended h, InputFormat f) {
         return Wgs84CartesianToTwd97(Wgs84Triple(lon, lat, h, f));
     },
     Geographic<Grs80CartesianToLatitude>, Grid<Grs80GeodeticToTm2E, Grs80GeodeticToTm2N, false>},
    {"Grs67ToWgs84", Datum::Grs67, Datum::Wgs84, Grs67Triple,
     [](const CartesianTriple& p) {
         return Geographic<Wgs84CartesianToLatitude>(Grs67CartesianToWgs84(p));
     },
     nullptr},
    {"Grs67ToTwd97", Datum::Grs67, Datum::Twd97,
     [](Extended a, Extended b, Extended h, InputFormat f) {
         return Wgs84CartesianToTwd97(Grs67CartesianToWgs84(Grs67Triple(a, b, h, f)));
     },
     Geographic<Grs80CartesianToLatitude>, Grid<Grs80GeodeticToTm2E, Grs80GeodeticToTm2N, true>},
    {"Twd97ToGrs67", Datum::Twd97, Datum::Grs67,
     [](Extended a, Extended b, Extended h, InputFormat f) {
         return Wgs84CartesianToGrs67(Twd97CartesianToWgs84(Twd97Triple(a, b, h, f)));
     },
     Geographic<Grs67CartesianToLatitude>, Grid<Grs67GeodeticToTm2E, Grs67GeodeticToTm2N, true>},
    {"Twd97ToWgs84", Datum::Twd97, Datum::Wgs84,
     [](Extended a, Extended b, Extended h, InputFormat f) {
         return Twd97CartesianToWgs84(Twd97Triple(a, b, h, f));
     },
     Geographic<Wgs84CartesianToLatitude>, nullptr},
};

}  // namespace

const ConversionChain* FindReferenceChain(Datum source, Datum target) {
    for (const ConversionChain& chain : kChains)
        if (chain.Source == source && chain.Target == target) return &chain;
    return nullptr;
}

}  // namespace kestrome
