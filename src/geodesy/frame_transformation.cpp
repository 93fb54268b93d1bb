/*
 * Puts a seven-parameter transformation where the standard chains use the three-parameter shift.
 * Pairs with TWD97 apply it in their Cartesian stage, between the source's Cartesian triple and
 * the target's. Pairs with WGS84 keep the standard Cartesian stage and apply it at the start of
 * the geographic stage. FrameTransformationChain joins these stages with the standard chains'
 * remaining ones.
 */
#include "geodesy/frame_transformation.h"

#include "geodesy/cartesian.h"
#include "geodesy/tm2.h"
#include "geodesy/transformer.h"

namespace kestrome {

CartesianTriple ApplyFrame(const FrameTransformation& t, const CartesianTriple& p) {
    const Ext x = p.X, y = p.Y, z = p.Z, s = t.Scale;
    const Ext rx = t.RX, ry = t.RY, rz = t.RZ;
    // Rotates, then scales, then translates. Scale multiplies the whole coordinate, so 1 means no
    // change of size. With RZ = 1e-6 alone, x = -3000000 and y = 5000000 become -2999995 and
    // 5000003.
    return {(((x + rz * y) - ry * z) * s + Ext(t.TX)).v,
            (((y - rz * x) + rx * z) * s + Ext(t.TY)).v,
            (((ry * x - rx * y) + z) * s + Ext(t.TZ)).v};
}

CartesianTriple ApplyFrameInverse(const FrameTransformation& t, const CartesianTriple& p) {
    const Ext s = t.Scale, rx = t.RX, ry = t.RY, rz = t.RZ;
    // Undoes the translation first and the scale second, the reverse of ApplyFrame's order. Scale
    // must not be zero.
    const Ext v[3] = {(Ext(p.X) - Ext(t.TX)) / s, (Ext(p.Y) - Ext(t.TY)) / s,
                      (Ext(p.Z) - Ext(t.TZ)) / s};
    // The rows are ApplyFrame's three rotation sums written as coefficients of x, y and z; a sign
    // changed in one place must change in the other, or the two stop being inverses.
    const Ext m[3][3] = {{1, rz, -ry}, {-rz, 1, rx}, {ry, -rx, 1}};
    // Cramer's rule: each unknown is the determinant with its column replaced by v.
    const auto det = [](const Ext a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // Works out to 1 + rx*rx + ry*ry + rz*rz, so it is at least 1 for finite rotations and the
    // division below cannot meet a zero.
    const Ext d = det(m);
    Extended out[3];
    for (int col = 0; col < 3; ++col) {
        Ext a[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a[r][c] = c == col ? v[r] : m[r][c];
        out[col] = (det(a) / d).v;
    }
    return {out[0], out[1], out[2]};
}

GridPoint FrameGrs67ToTwd97Grid(const FrameTransformation& t, const GeographicPoint& grs67,
                                double centralMeridian) {
    Conversion c;
    c.Source = {Datum::Grs67, Form::LonLat, centralMeridian};
    c.Target = {Datum::Twd97, Form::Tm2, centralMeridian};
    c.Transformation.Kind = TransformationKind::Frame;
    c.Transformation.Frame = t;
    const Transformer transformer(c);
    return transformer.GridStage(transformer.TargetGeographic(grs67.Longitude, grs67.Latitude, 0));
}

CartesianTriple Twd97GeographicToWgs84Frame(const GeographicPoint& twd97) {
    return Twd97CartesianToWgs84(Grs80GeodeticToCartesian(twd97.Longitude, twd97.Latitude, 0));
}

namespace {

GeographicPoint SourceGeographic(const Conversion& c, Extended first, Extended second,
                                 InputFormat format,
                                 GeographicPoint (*inverse)(Extended, Extended, double)) {
    // Only TM2 input needs the inverse projection, about the source's meridian; otherwise first is
    // already the longitude and second the latitude.
    if (format == InputFormat::Tm2) return inverse(first, second, c.Source.CentralMeridian);
    return {first, second};
}

CartesianTriple Grs67ToTwd97Stage(const Conversion& c, Extended first, Extended second,
                                  Extended height, InputFormat format) {
    const GeographicPoint g = SourceGeographic(c, first, second, format, Grs67Tm2ToGeographic<Ext>);
    const CartesianTriple grs67 = Grs67GeodeticToCartesian(g.Longitude, g.Latitude, height);
    // ApplyFrame ends in the WGS84 frame, so a further step leads to TWD97; Twd97ToGrs67Stage
    // takes the same two steps backwards.
    return Wgs84CartesianToTwd97(ApplyFrame(c.Transformation.Frame, grs67));
}

CartesianTriple Twd97ToGrs67Stage(const Conversion& c, Extended first, Extended second,
                                  Extended height, InputFormat format) {
    const GeographicPoint g = SourceGeographic(c, first, second, format, Grs80Tm2ToGeographic<Ext>);
    const CartesianTriple twd97 = Grs80GeodeticToCartesian(g.Longitude, g.Latitude, height);
    return ApplyFrameInverse(c.Transformation.Frame, Twd97CartesianToWgs84(twd97));
}

GeographicPoint Grs67ToWgs84Geographic(const Conversion& c, const CartesianTriple& grs67) {
    const CartesianTriple w = ApplyFrame(c.Transformation.Frame, grs67);
    // The latitude must be solved on the target's ellipsoid, here WGS84's, since the triple has
    // left the GRS67 frame by now.
    return {CartesianToLongitude(w.X, w.Y), Wgs84CartesianToLatitude(w.X, w.Y, w.Z)};
}

GeographicPoint Wgs84ToGrs67Geographic(const Conversion& c, const CartesianTriple& wgs84) {
    const CartesianTriple g = ApplyFrameInverse(c.Transformation.Frame, wgs84);
    return {CartesianToLongitude(g.X, g.Y), Grs67CartesianToLatitude(g.X, g.Y, g.Z)};
}

}  // namespace

const ConversionChain* FrameTransformationChain(Datum source, Datum target) {
    // Built on first use, from the standard chains' other stages.
    static const ConversionChain chains[] = {
        {"Grs67ToTwd97", Datum::Grs67, Datum::Twd97, Grs67ToTwd97Stage,
         Grs67ToTwd97Chain.GeographicStage, Grs67ToTwd97Chain.GridStage},
        {"Twd97ToGrs67", Datum::Twd97, Datum::Grs67, Twd97ToGrs67Stage,
         Twd97ToGrs67Chain.GeographicStage, Twd97ToGrs67Chain.GridStage},
        {"Grs67ToWgs84", Datum::Grs67, Datum::Wgs84, Grs67ToWgs84Chain.CartesianStage,
         Grs67ToWgs84Geographic, nullptr},
        {"Wgs84ToGrs67", Datum::Wgs84, Datum::Grs67, Wgs84ToGrs67Chain.CartesianStage,
         Wgs84ToGrs67Geographic, Wgs84ToGrs67Chain.GridStage},
    };
    // The result points into the static table, so it stays valid between calls and the caller does
    // not own it.
    for (const ConversionChain& chain : chains)
        if (chain.Source == source && chain.Target == target) return &chain;
    return nullptr;
}

}  // namespace kestrome
