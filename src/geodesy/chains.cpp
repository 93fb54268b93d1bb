/*
 * Builds each datum conversion from stages that hand their results on: source coordinates to a
 * Cartesian triple, the triple to longitude and latitude in the target datum, and those to a TM2
 * grid where the target has one. The stages are templates written once for both arithmetics, and
 * the chain tables pair the two instantiations through Watched. FindChain picks a table by its
 * datums; TargetGeographic and Run call its stages in order. The stages take meridians and shift
 * from the Conversion passed in, while the window's functions at the end fetch a new one from the
 * parameter bar at each call.
 */
#include "geodesy/chains.h"

#include <type_traits>

#include "geodesy/cartesian.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/shared_steps.h"
#include "geodesy/tm2.h"

namespace kestrome {
namespace {

// Every step below in E = Ext, with a fault check after each operation, or in E = UncheckedExt,
// watched by the x87 flags instead (see Watched).

template <class E>
CartesianTriple Extended3(const Triple<E>& t) {
    // Drops the arithmetic wrapper, so that the stages exchange the same plain records whichever E
    // computed them.
    return {t.X.v, t.Y.v, t.Z.v};
}

// Moves a GRS67 triple into the WGS84 frame: with a DX of 100, an X of 1000 becomes 1100.
template <class E>
CartesianTriple ShiftGrs67ToWgs84(const ShiftParameters& s, const CartesianTriple& p) {
    return Extended3(ShiftToWgs84<E>(s, p.X, p.Y, p.Z));
}

// The opposite direction takes the same parameters, still written as GRS67 to WGS84. A caller must
// not negate them first.
template <class E>
CartesianTriple ShiftWgs84ToGrs67(const ShiftParameters& s, const CartesianTriple& p) {
    return Extended3(ShiftFromWgs84<E>(s, p.X, p.Y, p.Z));
}

// Takes no Conversion, because the step between WGS84 and TWD97 is fixed. Of a conversion's
// transformation the stages here read the Shift alone; its Kind, Frame and Plane have no effect on
// these chains.
template <class E>
CartesianTriple FrameWgs84ToTwd97(const CartesianTriple& p) {
    return Extended3(FrameToTwd97<E>(p.X, p.Y, p.Z));
}

template <class E>
CartesianTriple FrameTwd97ToWgs84(const CartesianTriple& p) {
    return Extended3(FrameFromTwd97<E>(p.X, p.Y, p.Z));
}

// Each stage computes the quantities that its steps share once (one footpoint search for
// the longitude and latitude of a grid point, one sine of the latitude for X, Y and Z): the
// same operations on the same values as calling the separate functions one by one.

template <class E>
CartesianTriple Grs67Geodetic(const Conversion& c, Extended first, Extended second, Extended h,
                              InputFormat format) {
    // The format decides what first and second mean: longitude and latitude, or else TM2 easting
    // and northing about the source's central meridian. Any form other than LonLat is taken as
    // TM2, so UTM or X, Y, Z must be turned into longitude and latitude before the chain is
    // called.
    GeographicPoint g = format == InputFormat::LonLat
                            ? GeographicPoint{first, second}
                            : Grs67Tm2ToGeographic<E>(first, second, c.Source.CentralMeridian);
    return Grs67GeodeticToCartesian<E>(g.Longitude, g.Latitude, h);
}

template <class E>
CartesianTriple Twd97Geodetic(const Conversion& c, Extended first, Extended second, Extended h,
                              InputFormat format) {
    GeographicPoint g = format == InputFormat::LonLat
                            ? GeographicPoint{first, second}
                            : Grs80Tm2ToGeographic<E>(first, second, c.Source.CentralMeridian);
    return Grs80GeodeticToCartesian<E>(g.Longitude, g.Latitude, h);
}

// The ellipsoid comes in through toLatitude alone, so p must already be in the frame of the datum
// that function belongs to. Pass the instantiation for the same E, or one stage would mix checked
// and unchecked arithmetic.
template <class E>
GeographicPoint ToGeographic(const CartesianTriple& p,
                             Extended (*toLatitude)(Extended, Extended, Extended)) {
    Extended longitude = CartesianToLongitude<E>(p.X, p.Y);
    Extended latitude = toLatitude(p.X, p.Y, p.Z);
    return {longitude, latitude};
}

// The chains between GRS67 and TWD97 deliver their grid values as 64-bit floats.
template <class E>
GridPoint NarrowGrid(GridPoint p) {
    constexpr bool kChecked = std::is_same_v<E, Ext>;
    // The doubles widen again on return, but the bits dropped here stay lost. At an easting of
    // 250000 m neighbouring doubles lie about 3e-11 m apart. The narrowing is checked exactly when
    // the rest of the stage is.
    double e = Narrowed<kChecked>(p.Easting);
    double n = Narrowed<kChecked>(p.Northing);
    return {e, n};
}

// Stages of the six chains, in either arithmetic. Each is an opaque call, so that the watch on
// the flags (Watched) sees all of its operations and nothing else.
template <class E>
[[gnu::noipa]] CartesianTriple Wgs84ToGrs67Cartesian(const Conversion&, Extended lon, Extended lat,
                                                     Extended h, InputFormat) {
    // The triple stays in the WGS84 frame, so what this chain reports is the source's position;
    // the shift follows in stage 2. The unnamed parameters keep the signature that CartesianStage
    // requires.
    return Wgs84GeodeticToCartesian<E>(lon, lat, h);
}
template <class E>
[[gnu::noipa]] GeographicPoint Wgs84ToGrs67Geographic(const Conversion& c,
                                                      const CartesianTriple& p) {
    return ToGeographic<E>(ShiftWgs84ToGrs67<E>(c.Transformation.Shift, p),
                           Grs67CartesianToLatitude<E>);
}
template <class E>
[[gnu::noipa]] CartesianTriple Wgs84ToTwd97Cartesian(const Conversion&, Extended lon, Extended lat,
                                                     Extended h, InputFormat) {
    // Unlike the chain to GRS67, this one changes frame already in stage 1, so the reported triple
    // is in the target's frame.
    return FrameWgs84ToTwd97<E>(Wgs84GeodeticToCartesian<E>(lon, lat, h));
}
// Serves both chains that end in TWD97, since their first stages deliver a triple already in that
// frame.
template <class E>
[[gnu::noipa]] GeographicPoint Twd97Geographic(const Conversion&, const CartesianTriple& p) {
    return ToGeographic<E>(p, Grs80CartesianToLatitude<E>);
}
// The grid is laid about the target's central meridian, whereas stage 1 reads the source's. The
// two may differ.
template <class E>
[[gnu::noipa]] GridPoint Grs67Grid(const Conversion& c, const GeographicPoint& g) {
    return Grs67GeodeticToTm2<E>(g.Longitude, g.Latitude, c.Target.CentralMeridian);
}
template <class E>
[[gnu::noipa]] GridPoint Grs80Grid(const Conversion& c, const GeographicPoint& g) {
    return Grs80GeodeticToTm2<E>(g.Longitude, g.Latitude, c.Target.CentralMeridian);
}
// Reports the triple in the GRS67 frame; Grs67ToWgs84Geographic applies the shift afterwards.
template <class E>
[[gnu::noipa]] CartesianTriple Grs67ToWgs84Cartesian(const Conversion& c, Extended a, Extended b,
                                                     Extended h, InputFormat f) {
    return Grs67Geodetic<E>(c, a, b, h, f);
}
template <class E>
[[gnu::noipa]] GeographicPoint Grs67ToWgs84Geographic(const Conversion& c,
                                                      const CartesianTriple& p) {
    return ToGeographic<E>(ShiftGrs67ToWgs84<E>(c.Transformation.Shift, p),
                           Wgs84CartesianToLatitude<E>);
}
template <class E>
[[gnu::noipa]] CartesianTriple Grs67ToTwd97Cartesian(const Conversion& c, Extended a, Extended b,
                                                     Extended h, InputFormat f) {
    // Read from the inside out: GRS67 coordinates to GRS67 X, Y, Z, by the shift to the WGS84 hub,
    // then to the TWD97 frame. The steps do not commute, as the shift holds between GRS67 and
    // WGS84 only.
    return FrameWgs84ToTwd97<E>(
        ShiftGrs67ToWgs84<E>(c.Transformation.Shift, Grs67Geodetic<E>(c, a, b, h, f)));
}
template <class E>
[[gnu::noipa]] GridPoint Grs67ToTwd97Grid(const Conversion& c, const GeographicPoint& g) {
    // Narrowing inside the stage keeps it under the same watch as the projection. Chains from
    // WGS84 and those within one datum use the plain grid stages and keep the full Extended value.
    return NarrowGrid<E>(Grs80Grid<E>(c, g));
}
template <class E>
[[gnu::noipa]] CartesianTriple Twd97ToGrs67Cartesian(const Conversion& c, Extended a, Extended b,
                                                     Extended h, InputFormat f) {
    // The same route backwards: TWD97 frame to the hub first, then the shift undone.
    return ShiftWgs84ToGrs67<E>(c.Transformation.Shift,
                                FrameTwd97ToWgs84<E>(Twd97Geodetic<E>(c, a, b, h, f)));
}
// Expects a triple already in the GRS67 frame, as Twd97ToGrs67Cartesian leaves it. Exchanging it
// with Wgs84ToGrs67Geographic, which shifts by itself, would apply the shift twice in one chain
// and not at all in the other.
template <class E>
[[gnu::noipa]] GeographicPoint Grs67Geographic(const Conversion&, const CartesianTriple& p) {
    return ToGeographic<E>(p, Grs67CartesianToLatitude<E>);
}
template <class E>
[[gnu::noipa]] GridPoint Twd97ToGrs67Grid(const Conversion& c, const GeographicPoint& g) {
    return NarrowGrid<E>(Grs67Grid<E>(c, g));
}
template <class E>
[[gnu::noipa]] CartesianTriple Twd97ToWgs84Cartesian(const Conversion& c, Extended a, Extended b,
                                                     Extended h, InputFormat f) {
    return FrameTwd97ToWgs84<E>(Twd97Geodetic<E>(c, a, b, h, f));
}
template <class E>
[[gnu::noipa]] GeographicPoint Wgs84Geographic(const Conversion&, const CartesianTriple& p) {
    return ToGeographic<E>(p, Wgs84CartesianToLatitude<E>);
}

// Within one datum: the source's longitude and latitude on its own ellipsoid.
template <class E>
[[gnu::noipa]] GeographicPoint Grs67SourceGeographic(const Conversion& c, Extended first,
                                                     Extended second, InputFormat format) {
    // Longitude and latitude pass through unchanged. TM2 is unprojected about the source's
    // meridian, so that the grid stage can project again about the target's, for example from a
    // 121 degree grid to a 119 degree one.
    if (format == InputFormat::LonLat) return {first, second};
    return Grs67Tm2ToGeographic<E>(first, second, c.Source.CentralMeridian);
}
template <class E>
[[gnu::noipa]] GeographicPoint Twd97SourceGeographic(const Conversion& c, Extended first,
                                                     Extended second, InputFormat format) {
    if (format == InputFormat::LonLat) return {first, second};
    return Grs80Tm2ToGeographic<E>(first, second, c.Source.CentralMeridian);
}

}  // namespace

// These public steps run directly in checked Ext, without Watched.
CartesianTriple Grs67CartesianToWgs84(const ShiftParameters& shift, const CartesianTriple& p) {
    return ShiftGrs67ToWgs84<Ext>(shift, p);
}
CartesianTriple Wgs84CartesianToGrs67(const ShiftParameters& shift, const CartesianTriple& p) {
    return ShiftWgs84ToGrs67<Ext>(shift, p);
}
// Reads the parameter bar at the call, so equal points can give different results once the bar has
// changed.
CartesianTriple Grs67CartesianToWgs84(const CartesianTriple& p) {
    return Grs67CartesianToWgs84(
        ParameterBarConversion(Datum::Grs67, Datum::Wgs84).Transformation.Shift, p);
}
CartesianTriple Wgs84CartesianToGrs67(const CartesianTriple& p) {
    return Wgs84CartesianToGrs67(
        ParameterBarConversion(Datum::Wgs84, Datum::Grs67).Transformation.Shift, p);
}
CartesianTriple Wgs84CartesianToTwd97(const CartesianTriple& p) {
    return FrameWgs84ToTwd97<Ext>(p);
}
CartesianTriple Twd97CartesianToWgs84(const CartesianTriple& p) {
    return FrameTwd97ToWgs84<Ext>(p);
}

// The initialisers follow the member order: name, source, target, then stages 1 to 3. Watched
// takes the unchecked instantiation first and the checked one second, and both must be of the same
// stage. SourceGeographicStage keeps its nullptr default in the six chains between datums.
const ConversionChain Wgs84ToGrs67Chain{
    "Wgs84ToGrs67",
    Datum::Wgs84,
    Datum::Grs67,
    Watched<Wgs84ToGrs67Cartesian<UncheckedExt>, Wgs84ToGrs67Cartesian<Ext>>::Run,
    Watched<Wgs84ToGrs67Geographic<UncheckedExt>, Wgs84ToGrs67Geographic<Ext>>::Run,
    Watched<Grs67Grid<UncheckedExt>, Grs67Grid<Ext>>::Run};
const ConversionChain Wgs84ToTwd97Chain{
    "Wgs84ToTwd97",
    Datum::Wgs84,
    Datum::Twd97,
    Watched<Wgs84ToTwd97Cartesian<UncheckedExt>, Wgs84ToTwd97Cartesian<Ext>>::Run,
    Watched<Twd97Geographic<UncheckedExt>, Twd97Geographic<Ext>>::Run,
    Watched<Grs80Grid<UncheckedExt>, Grs80Grid<Ext>>::Run};
// With no grid stage, HasGrid() is false and Run leaves easting and northing at 0.
const ConversionChain Grs67ToWgs84Chain{
    "Grs67ToWgs84",
    Datum::Grs67,
    Datum::Wgs84,
    Watched<Grs67ToWgs84Cartesian<UncheckedExt>, Grs67ToWgs84Cartesian<Ext>>::Run,
    Watched<Grs67ToWgs84Geographic<UncheckedExt>, Grs67ToWgs84Geographic<Ext>>::Run,
    nullptr};
const ConversionChain Grs67ToTwd97Chain{
    "Grs67ToTwd97",
    Datum::Grs67,
    Datum::Twd97,
    Watched<Grs67ToTwd97Cartesian<UncheckedExt>, Grs67ToTwd97Cartesian<Ext>>::Run,
    Watched<Twd97Geographic<UncheckedExt>, Twd97Geographic<Ext>>::Run,
    Watched<Grs67ToTwd97Grid<UncheckedExt>, Grs67ToTwd97Grid<Ext>>::Run};
const ConversionChain Twd97ToGrs67Chain{
    "Twd97ToGrs67",
    Datum::Twd97,
    Datum::Grs67,
    Watched<Twd97ToGrs67Cartesian<UncheckedExt>, Twd97ToGrs67Cartesian<Ext>>::Run,
    Watched<Grs67Geographic<UncheckedExt>, Grs67Geographic<Ext>>::Run,
    Watched<Twd97ToGrs67Grid<UncheckedExt>, Twd97ToGrs67Grid<Ext>>::Run};
// Stage 1 already ends in the WGS84 frame, so stage 2 is the plain Wgs84Geographic, without a
// shift.
const ConversionChain Twd97ToWgs84Chain{
    "Twd97ToWgs84",
    Datum::Twd97,
    Datum::Wgs84,
    Watched<Twd97ToWgs84Cartesian<UncheckedExt>, Twd97ToWgs84Cartesian<Ext>>::Run,
    Watched<Wgs84Geographic<UncheckedExt>, Wgs84Geographic<Ext>>::Run,
    nullptr};

// TargetGeographic looks at CartesianStage alone to choose its path, so a chain that leaves it
// null must supply SourceGeographicStage.
const ConversionChain Grs67WithinDatumChain{
    "Grs67WithinDatum",
    Datum::Grs67,
    Datum::Grs67,
    nullptr,
    nullptr,
    Watched<Grs67Grid<UncheckedExt>, Grs67Grid<Ext>>::Run,
    Watched<Grs67SourceGeographic<UncheckedExt>, Grs67SourceGeographic<Ext>>::Run};
const ConversionChain Twd97WithinDatumChain{
    "Twd97WithinDatum",
    Datum::Twd97,
    Datum::Twd97,
    nullptr,
    nullptr,
    Watched<Grs80Grid<UncheckedExt>, Grs80Grid<Ext>>::Run,
    Watched<Twd97SourceGeographic<UncheckedExt>, Twd97SourceGeographic<Ext>>::Run};

// A chain has to be in this list to be found. No pair of datums occurs twice, so the order does
// not matter. The caller must test for nullptr before using the result.
const ConversionChain* FindChain(Datum source, Datum target) {
    for (const ConversionChain* chain :
         {&Wgs84ToGrs67Chain, &Wgs84ToTwd97Chain, &Grs67ToWgs84Chain, &Grs67ToTwd97Chain,
          &Twd97ToGrs67Chain, &Twd97ToWgs84Chain, &Grs67WithinDatumChain, &Twd97WithinDatumChain})
        if (chain->Source == source && chain->Target == target) return chain;
    return nullptr;
}

GeographicPoint ConversionChain::TargetGeographic(const Conversion& conversion, Extended first,
                                                  Extended second, Extended height,
                                                  InputFormat format,
                                                  CartesianTriple* reported) const {
    // Within one datum the height is not used and `reported` is left as the caller set it.
    if (!CartesianStage) return SourceGeographicStage(conversion, first, second, format);
    const CartesianTriple c = CartesianStage(conversion, first, second, height, format);
    // Handed over before stage 2 runs, so the caller has the triple even if that stage raises an
    // error.
    if (reported) *reported = c;
    return GeographicStage(conversion, c);
}

ChainResult ConversionChain::Run(const Conversion& conversion, Extended first, Extended second,
                                 Extended height, InputFormat format) const {
    ChainResult r;
    // Zeroed because a chain within one datum never writes it; the reported X, Y and Z are then 0.
    CartesianTriple c{};
    GeographicPoint g = TargetGeographic(conversion, first, second, height, format, &c);
    r.CartesianX = c.X;
    r.CartesianY = c.Y;
    r.CartesianZ = c.Z;
    r.Longitude = g.Longitude;
    r.Latitude = g.Latitude;
    // A grid value of 0 could be genuine, so readers must go by HasGrid, not by the numbers.
    if (GridStage) {
        GridPoint p = GridStage(conversion, g);
        r.Easting = p.Easting;
        r.Northing = p.Northing;
        r.HasGrid = true;
    }
    return r;
}

// The window's chains: the parameter bar's record as it is at the call.
ChainResult Wgs84ToGrs67(Extended lon, Extended lat, Extended h) {
    return Wgs84ToGrs67Chain.Run(ParameterBarConversion(Datum::Wgs84, Datum::Grs67), lon, lat, h,
                                 InputFormat::LonLat);
}
ChainResult Wgs84ToTwd97(Extended lon, Extended lat, Extended h) {
    return Wgs84ToTwd97Chain.Run(ParameterBarConversion(Datum::Wgs84, Datum::Twd97), lon, lat, h,
                                 InputFormat::LonLat);
}
// Here f says whether a and b are longitude and latitude or TM2 easting and northing, whereas the
// chains from WGS84 fix it to LonLat.
ChainResult Grs67ToWgs84(Extended a, Extended b, Extended h, InputFormat f) {
    return Grs67ToWgs84Chain.Run(ParameterBarConversion(Datum::Grs67, Datum::Wgs84), a, b, h, f);
}
ChainResult Grs67ToTwd97(Extended a, Extended b, Extended h, InputFormat f) {
    return Grs67ToTwd97Chain.Run(ParameterBarConversion(Datum::Grs67, Datum::Twd97), a, b, h, f);
}
ChainResult Twd97ToGrs67(Extended a, Extended b, Extended h, InputFormat f) {
    return Twd97ToGrs67Chain.Run(ParameterBarConversion(Datum::Twd97, Datum::Grs67), a, b, h, f);
}
ChainResult Twd97ToWgs84(Extended a, Extended b, Extended h, InputFormat f) {
    return Twd97ToWgs84Chain.Run(ParameterBarConversion(Datum::Twd97, Datum::Wgs84), a, b, h, f);
}

}  // namespace kestrome
