#include "geodesy/plane_rules.h"

#include "geodesy/errors.h"
#include "geodesy/tm2.h"
#include "text/number_text.h"

namespace kestrome {

void CheckPlaneUse(const Conversion& c, double planeMeridian, bool zonePerRow, bool stages,
                   const std::string& what) {
    if (c.Source.Reference == Datum::Wgs84 || c.Target.Reference == Datum::Wgs84)
        throw UsageConflict(what + " converts between grs67 and twd97 only, not wgs84");
    if (c.Source.Reference == c.Target.Reference)
        throw UsageConflict(what + " converts between grs67 and twd97, not within one datum");
    if (c.Source.Form != Form::Tm2 || c.Target.Form != Form::Tm2)
        throw UsageConflict(what + " works on TM2 coordinates: leave out -i lonlat and -t lonlat");
    if (!zonePerRow && c.Source.CentralMeridian != planeMeridian)
        throw UsageConflict(what + " holds on central meridian " + FloatToStr(planeMeridian) +
                            " (give -m " + FloatToStr(planeMeridian) + ")");
    if (c.Target.CentralMeridian != planeMeridian)
        throw UsageConflict(what + " holds on central meridian " + FloatToStr(planeMeridian) +
                            " for both grids (leave out --target-meridian)");
    if (stages) throw UsageConflict(what + " has no chain stages to write (leave out --stages)");
}

std::string PlaneMainIslandWarning(bool fromGrs67, Extended easting, Extended northing,
                                   double centralMeridian) {
    const Extended longitude = fromGrs67 ? Grs67Tm2ToLongitude(easting, northing, centralMeridian)
                                         : Grs80Tm2ToLongitude(easting, northing, centralMeridian);
    if (longitude >= 119.9L) return {};
    return "longitude " + FloatToStrF(longitude, 7) +
           " is west of 119.9E, outside the main island, where the plane formula does not hold";
}

}  // namespace kestrome
