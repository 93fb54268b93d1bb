/*
 * Turns a TM2 point of one datum into the other's grid by the plane formula, then derives
 * longitude and latitude from that unrounded grid result; the warning goes by the source point's
 * own longitude.
 */
#include "table/plane_points.h"

#include "geodesy/tm2.h"
#include "text/number_text.h"

namespace kestrome {

PlanePoint ConvertOnPlane(const PlaneTransformation& plane, bool fromGrs67, double centralMeridian,
                          Extended easting, Extended northing) {
    PlanePoint p;
    p.Grid = fromGrs67 ? ApplyPlane(plane, easting, northing)
                       : ApplyPlaneInverse(plane, easting, northing);
    // Needs p.Grid filled first, and takes the target's ellipsoid: GRS80 when the source is GRS67.
    p.Target = fromGrs67 ? Grs80Tm2ToGeographic(p.Grid.Easting, p.Grid.Northing, centralMeridian)
                         : Grs67Tm2ToGeographic(p.Grid.Easting, p.Grid.Northing, centralMeridian);
    return p;
}

std::string MainIslandWarning(bool fromGrs67, double centralMeridian, Extended easting,
                              Extended northing) {
    // The source's ellipsoid here, the opposite choice to ConvertOnPlane's.
    const Extended longitude = fromGrs67 ? Grs67Tm2ToLongitude(easting, northing, centralMeridian)
                                         : Grs80Tm2ToLongitude(easting, northing, centralMeridian);
    if (longitude >= 119.9L) return {};
    return "longitude " + FloatToStrF(longitude, 7) +
           " is west of 119.9E, outside the main island, where the plane formula does not hold";
}

}  // namespace kestrome
