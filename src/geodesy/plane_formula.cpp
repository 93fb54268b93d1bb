#include "geodesy/plane_formula.h"

#include "geodesy/tm2.h"

namespace kestrome {

GridPoint ApplyPlane(const PlaneTransformation& t, Extended easting, Extended northing) {
    const Ext e = easting, n = northing;
    const Ext e2 = ((e + t.TE) + Ext(t.A) * e) + Ext(t.B) * n;
    const Ext n2 = ((n + t.TN) + Ext(t.D) * n) + Ext(t.C) * e;
    return {e2.v, n2.v};
}

// The published reverse lines (subtracting the same terms of the target coordinates) are only
// the first-order inverse, about 1.2 cm off on the main island; solving the 2x2 system returns
// the forward formula's input.
GridPoint ApplyPlaneInverse(const PlaneTransformation& t, Extended easting, Extended northing) {
    const Ext de = Ext(easting) - Ext(t.TE), dn = Ext(northing) - Ext(t.TN);
    const Ext a = Ext(1) + Ext(t.A), b = t.B, c = t.C, d = Ext(1) + Ext(t.D);
    const Ext det = a * d - b * c;
    return {((d * de - b * dn) / det).v, ((a * dn - c * de) / det).v};
}

PlaneResult ConvertOnPlane(const PlaneTransformation& t, bool fromGrs67, Extended easting,
                           Extended northing, double centralMeridian) {
    const GridPoint p =
        fromGrs67 ? ApplyPlane(t, easting, northing) : ApplyPlaneInverse(t, easting, northing);
    return {p, fromGrs67 ? Grs80Tm2ToGeographic(p.Easting, p.Northing, centralMeridian)
                         : Grs67Tm2ToGeographic(p.Easting, p.Northing, centralMeridian)};
}

}  // namespace kestrome
