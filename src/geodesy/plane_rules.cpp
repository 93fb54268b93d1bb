/*
 * Refuses conversions that a plane transformation cannot serve, and warns about points where the
 * published formula does not hold. The first check looks only at the conversion's settings and
 * throws; the second looks at one point and returns text, leaving it to the caller what to do.
 */
#include "geodesy/plane_rules.h"

#include "geodesy/errors.h"
#include "geodesy/tm2.h"
#include "text/number_text.h"

namespace kestrome {

void CheckPlaneUse(const Conversion& c, double planeMeridian, bool zonePerRow, bool stages,
                   const std::string& what) {
    const std::string meridian = FloatToStr(planeMeridian);
    auto conflict = [&](const std::string& rest, const char* key) {
        return UsageConflict(what + rest, {{key, {what, meridian}}});
    };
    // Tested before the same-datum rule, so WGS84 to WGS84 is reported as a WGS84 conflict.
    if (c.Source.Reference == Datum::Wgs84 || c.Target.Reference == Datum::Wgs84)
        throw conflict(" converts between grs67 and twd97 only, not wgs84", "plane-not-wgs84");
    if (c.Source.Reference == c.Target.Reference)
        throw conflict(" converts between grs67 and twd97, not within one datum",
                       "plane-within-datum");
    if (c.Source.Form != Form::Tm2 || c.Target.Form != Form::Tm2)
        throw conflict(" works on TM2 coordinates: leave out -i lonlat and -t lonlat",
                       "plane-not-tm2");
    // Compared exactly, with no tolerance: 121 passes for 121, 119 does not. With a zone column
    // the source has no single meridian to compare, but the target's is still checked below.
    if (!zonePerRow && c.Source.CentralMeridian != planeMeridian)
        throw conflict(" holds on central meridian " + meridian + " (give -m " + meridian + ")",
                       "plane-meridian");
    if (c.Target.CentralMeridian != planeMeridian)
        throw conflict(" holds on central meridian " + meridian +
                           " for both grids (leave out --target-meridian)",
                       "plane-target-meridian");
    if (stages)
        throw conflict(" has no chain stages to write (leave out --stages)", "plane-stages");
}

std::string PlaneMainIslandWarning(bool fromGrs67, Extended easting, Extended northing,
                                   double centralMeridian) {
    const Extended longitude = fromGrs67 ? Grs67Tm2ToLongitude(easting, northing, centralMeridian)
                                         : Grs80Tm2ToLongitude(easting, northing, centralMeridian);
    // The L suffix keeps the limit in extended precision. A longitude of exactly 119.9 gives no
    // warning, 119.5 does.
    if (longitude >= 119.9L) return {};
    return "longitude " + FloatToStrF(longitude, 7) +
           " is west of 119.9E, outside the main island, where the plane formula does not hold";
}

}  // namespace kestrome
