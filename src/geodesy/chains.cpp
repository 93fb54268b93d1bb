#include "geodesy/chains.h"

#include "geodesy/cartesian.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

constexpr Extended kTX = Twd97FrameParameters.TX;
constexpr Extended kTY = Twd97FrameParameters.TY;
constexpr Extended kTZ = Twd97FrameParameters.TZ;
constexpr Extended kRX = Twd97FrameParameters.RX;
constexpr Extended kRY = Twd97FrameParameters.RY;
constexpr Extended kRZ = Twd97FrameParameters.RZ;
constexpr Extended kScale = Twd97FrameParameters.Scale;

// Each stage computes the quantities that its steps share once (one footpoint search for
// the longitude and latitude of a grid point, one sine of the latitude for X, Y and Z): the
// same operations on the same values as calling the separate functions one by one.

CartesianTriple Wgs84Geodetic(Extended lon, Extended lat, Extended h) {
    return Wgs84GeodeticToCartesian(lon, lat, h);
}

CartesianTriple Grs67Geodetic(Extended first, Extended second, Extended h, InputFormat format) {
    GeographicPoint g = format == InputFormat::LonLat ? GeographicPoint{first, second}
                                                      : Grs67Tm2ToGeographic(first, second);
    return Grs67GeodeticToCartesian(g.Longitude, g.Latitude, h);
}

CartesianTriple Twd97Geodetic(Extended first, Extended second, Extended h, InputFormat format) {
    GeographicPoint g = format == InputFormat::LonLat ? GeographicPoint{first, second}
                                                      : Grs80Tm2ToGeographic(first, second);
    return Grs80GeodeticToCartesian(g.Longitude, g.Latitude, h);
}

GeographicPoint ToGeographic(const CartesianTriple& p,
                             Extended (*toLatitude)(Extended, Extended, Extended)) {
    Extended longitude = CartesianToLongitude(p.X, p.Y);
    Extended latitude = toLatitude(p.X, p.Y, p.Z);
    return {longitude, latitude};
}

GridPoint Grs67Grid(const GeographicPoint& g) {
    return Grs67GeodeticToTm2(g.Longitude, g.Latitude);
}
GridPoint Grs80Grid(const GeographicPoint& g) {
    return Grs80GeodeticToTm2(g.Longitude, g.Latitude);
}

// The chains between GRS67 and TWD97 deliver their grid values as 64-bit floats.
GridPoint NarrowGrid(GridPoint p) {
    double e = NarrowToDouble(p.Easting);
    double n = NarrowToDouble(p.Northing);
    return {e, n};
}

// Stages of the six chains.
CartesianTriple Wgs84ToGrs67Cartesian(Extended lon, Extended lat, Extended h, InputFormat) {
    return Wgs84Geodetic(lon, lat, h);
}
GeographicPoint Wgs84ToGrs67Geographic(const CartesianTriple& p) {
    return ToGeographic(Wgs84CartesianToGrs67(p), Grs67CartesianToLatitude);
}

CartesianTriple Wgs84ToTwd97Cartesian(Extended lon, Extended lat, Extended h, InputFormat) {
    return Wgs84CartesianToTwd97(Wgs84Geodetic(lon, lat, h));
}
GeographicPoint Twd97Geographic(const CartesianTriple& p) {
    return ToGeographic(p, Grs80CartesianToLatitude);
}

CartesianTriple Grs67ToWgs84Cartesian(Extended a, Extended b, Extended h, InputFormat f) {
    return Grs67Geodetic(a, b, h, f);
}
GeographicPoint Grs67ToWgs84Geographic(const CartesianTriple& p) {
    return ToGeographic(Grs67CartesianToWgs84(p), Wgs84CartesianToLatitude);
}

CartesianTriple Grs67ToTwd97Cartesian(Extended a, Extended b, Extended h, InputFormat f) {
    return Wgs84CartesianToTwd97(Grs67CartesianToWgs84(Grs67Geodetic(a, b, h, f)));
}
GridPoint Grs67ToTwd97Grid(const GeographicPoint& g) { return NarrowGrid(Grs80Grid(g)); }

CartesianTriple Twd97ToGrs67Cartesian(Extended a, Extended b, Extended h, InputFormat f) {
    return Wgs84CartesianToGrs67(Twd97CartesianToWgs84(Twd97Geodetic(a, b, h, f)));
}
GeographicPoint Grs67Geographic(const CartesianTriple& p) {
    return ToGeographic(p, Grs67CartesianToLatitude);
}
GridPoint Twd97ToGrs67Grid(const GeographicPoint& g) { return NarrowGrid(Grs67Grid(g)); }

CartesianTriple Twd97ToWgs84Cartesian(Extended a, Extended b, Extended h, InputFormat f) {
    return Twd97CartesianToWgs84(Twd97Geodetic(a, b, h, f));
}
GeographicPoint Wgs84Geographic(const CartesianTriple& p) {
    return ToGeographic(p, Wgs84CartesianToLatitude);
}

}  // namespace

CartesianTriple Grs67CartesianToWgs84(const CartesianTriple& p) {
    Ext x = Ext(p.X) + Ext(ConversionParameters.DX);
    Ext y = Ext(p.Y) + Ext(ConversionParameters.DY);
    Ext z = Ext(p.Z) + Ext(ConversionParameters.DZ);
    return {x.v, y.v, z.v};
}

CartesianTriple Wgs84CartesianToGrs67(const CartesianTriple& p) {
    Ext x = Ext(p.X) - Ext(ConversionParameters.DX);
    Ext y = Ext(p.Y) - Ext(ConversionParameters.DY);
    Ext z = Ext(p.Z) - Ext(ConversionParameters.DZ);
    return {x.v, y.v, z.v};
}

CartesianTriple Wgs84CartesianToTwd97(const CartesianTriple& p) {
    Ext x = p.X, y = p.Y, z = p.Z;
    Ext x1 = ((x + Ext(kRZ) * y) - Ext(kRY) * z) * Ext(kScale) + Ext(kTX);
    Ext y1 = ((y - Ext(kRZ) * x) + Ext(kRX) * z) * Ext(kScale) + Ext(kTY);
    Ext z1 = ((Ext(kRY) * x - Ext(kRX) * y) + z) * Ext(kScale) + Ext(kTZ);
    return {x1.v, y1.v, z1.v};
}

CartesianTriple Twd97CartesianToWgs84(const CartesianTriple& p) {
    Ext x1 = p.X, y1 = p.Y, z1 = p.Z;
    Ext x = (((x1 - Ext(kRZ) * y1) + Ext(kRY) * z1) - Ext(kTX)) / Ext(kScale);
    Ext y = (((y1 + Ext(kRZ) * x1) - Ext(kRX) * z1) - Ext(kTY)) / Ext(kScale);
    Ext z = (((Ext(kRX) * y1 - Ext(kRY) * x1) + z1) - Ext(kTZ)) / Ext(kScale);
    return {x.v, y.v, z.v};
}

const ConversionChain Wgs84ToGrs67Chain{"Wgs84ToGrs67",        Datum::Wgs84,           Datum::Grs67,
                                        Wgs84ToGrs67Cartesian, Wgs84ToGrs67Geographic, Grs67Grid};
const ConversionChain Wgs84ToTwd97Chain{"Wgs84ToTwd97",        Datum::Wgs84,    Datum::Twd97,
                                        Wgs84ToTwd97Cartesian, Twd97Geographic, Grs80Grid};
const ConversionChain Grs67ToWgs84Chain{"Grs67ToWgs84",        Datum::Grs67,           Datum::Wgs84,
                                        Grs67ToWgs84Cartesian, Grs67ToWgs84Geographic, nullptr};
const ConversionChain Grs67ToTwd97Chain{"Grs67ToTwd97",        Datum::Grs67,    Datum::Twd97,
                                        Grs67ToTwd97Cartesian, Twd97Geographic, Grs67ToTwd97Grid};
const ConversionChain Twd97ToGrs67Chain{"Twd97ToGrs67",        Datum::Twd97,    Datum::Grs67,
                                        Twd97ToGrs67Cartesian, Grs67Geographic, Twd97ToGrs67Grid};
const ConversionChain Twd97ToWgs84Chain{"Twd97ToWgs84",        Datum::Twd97,    Datum::Wgs84,
                                        Twd97ToWgs84Cartesian, Wgs84Geographic, nullptr};

const ConversionChain* FindChain(Datum source, Datum target) {
    for (const ConversionChain* chain :
         {&Wgs84ToGrs67Chain, &Wgs84ToTwd97Chain, &Grs67ToWgs84Chain, &Grs67ToTwd97Chain,
          &Twd97ToGrs67Chain, &Twd97ToWgs84Chain})
        if (chain->Source == source && chain->Target == target) return chain;
    return nullptr;
}

ChainResult ConversionChain::Run(Extended first, Extended second, Extended height,
                                 InputFormat format) const {
    ChainResult r;
    CartesianTriple c = CartesianStage(first, second, height, format);
    r.CartesianX = c.X;
    r.CartesianY = c.Y;
    r.CartesianZ = c.Z;
    GeographicPoint g = GeographicStage(c);
    r.Longitude = g.Longitude;
    r.Latitude = g.Latitude;
    if (GridStage) {
        GridPoint p = GridStage(g);
        r.Easting = p.Easting;
        r.Northing = p.Northing;
        r.HasGrid = true;
    }
    return r;
}

ChainResult Wgs84ToGrs67(Extended lon, Extended lat, Extended h) {
    return Wgs84ToGrs67Chain.Run(lon, lat, h, InputFormat::LonLat);
}
ChainResult Wgs84ToTwd97(Extended lon, Extended lat, Extended h) {
    return Wgs84ToTwd97Chain.Run(lon, lat, h, InputFormat::LonLat);
}
ChainResult Grs67ToWgs84(Extended a, Extended b, Extended h, InputFormat f) {
    return Grs67ToWgs84Chain.Run(a, b, h, f);
}
ChainResult Grs67ToTwd97(Extended a, Extended b, Extended h, InputFormat f) {
    return Grs67ToTwd97Chain.Run(a, b, h, f);
}
ChainResult Twd97ToGrs67(Extended a, Extended b, Extended h, InputFormat f) {
    return Twd97ToGrs67Chain.Run(a, b, h, f);
}
ChainResult Twd97ToWgs84(Extended a, Extended b, Extended h, InputFormat f) {
    return Twd97ToWgs84Chain.Run(a, b, h, f);
}

}  // namespace kestrome
