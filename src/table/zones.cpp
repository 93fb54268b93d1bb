/*
 * Decides which TM2 zone a point belongs to and whether the zone in use suits it. The zone areas
 * are asked first and plain distance from the meridian only settles what they leave open. For a
 * TM2 point that distance comes from a 64-bit estimate where one is available, and from the slower
 * inverse projection otherwise. The functions share no state; the tally's text is built from
 * counts its caller has gathered.
 */
#include "table/zones.h"

#include <cmath>

#include "geodesy/estimates.h"
#include "geodesy/tm2.h"

namespace kestrome {

double AutoCentralMeridian(Extended longitude, Extended latitude) {
    if (const ZoneArea* area =
            ZoneAreaAt(static_cast<double>(longitude), static_cast<double>(latitude)))
        return area->Zone;
    return longitude < kAutoZoneSplit ? kWestTm2Zone : kEastTm2Zone;
}

ZoneFit FitOfZone(const ZoneArea* area, bool outsideZone, double centralMeridian) {
    if (!area) return outsideZone ? ZoneFit::OutsideZone : ZoneFit::Fits;
    // The area outranks distance: a point in an area of zone 119 converted about 119 fits even
    // when `outsideZone` is true.
    if (area->Zone == centralMeridian) return ZoneFit::Fits;
    return area->Zone == kWestTm2Zone ? ZoneFit::AreaOfWestZone : ZoneFit::AreaOfEastZone;
}

bool OutsideZone(Extended longitude, double centralMeridian) {
    // The edge itself is inside: about 121, longitude 122.5 gives exactly 1.5 and is not outside.
    return std::fabs(longitude - static_cast<Extended>(centralMeridian)) > kZoneHalfWidth;
}

namespace {

bool Tm2OutsideZoneByChain(Datum datum, Extended easting, Extended northing,
                           double centralMeridian) {
    GeographicPoint g{};
    switch (datum) {
        case Datum::Grs67:
            g = Grs67Tm2ToGeographic(easting, northing, centralMeridian);
            break;
        case Datum::Twd97:
            g = Grs80Tm2ToGeographic(easting, northing, centralMeridian);
            break;
        case Datum::Wgs84:
            return false;  // no grid: nothing lies outside a zone
    }
    return OutsideZone(g.Longitude, centralMeridian);
}

}  // namespace

bool Tm2OutsideZone(Datum datum, Extended easting, Extended northing, double centralMeridian,
                    double estimatedDeltaLongitude) {
    const double offset = std::fabs(estimatedDeltaLongitude);
    // An estimate farther from the edge than twice its error bound cannot be on the wrong side. A
    // NaN fails this comparison and goes to the chain.
    if (std::fabs(offset - kZoneHalfWidth) > 2 * kEstimateDegreeBound)
        return offset > kZoneHalfWidth;
    // Next to the edge only the chain's own longitude can tell.
    return Tm2OutsideZoneByChain(datum, easting, northing, centralMeridian);
}

bool Tm2OutsideZone(Datum datum, Extended easting, Extended northing, double centralMeridian) {
    // Set by the estimate, so read only when that returns true.
    double offset;
    if (EstimateTm2DeltaLongitude(datum, easting, northing, offset))
        return Tm2OutsideZone(datum, easting, northing, centralMeridian, offset);
    return Tm2OutsideZoneByChain(datum, easting, northing, centralMeridian);
}

GridPoint GridStageAbout(const ConversionChain& chain, const Conversion& conversion,
                         const GeographicPoint& target, double centralMeridian) {
    // A copy, so the caller's conversion keeps its own meridian.
    Conversion about = conversion;
    about.Target.CentralMeridian = centralMeridian;
    return chain.GridStage(about, target);
}

std::string ZoneTally::Warning() const {
    if (Count == 0) return {};
    return std::to_string(Count) + (Count == 1 ? " point lies" : " points lie") +
           " more than 1.5 degrees of longitude from the central meridian in use (first on line " +
           std::to_string(FirstLine) +
           "); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)";
}

}  // namespace kestrome
