#include "table/zones.h"

#include <cmath>

#include "geodesy/ellipsoid.h"
#include "geodesy/errors.h"

namespace kestrome {

double AutoCentralMeridian(Extended longitude) { return longitude < 120 ? 119.0 : 121.0; }

bool OutsideZone(Extended longitude, double centralMeridian) {
    return std::fabs(longitude - static_cast<Extended>(centralMeridian)) > kZoneHalfWidth;
}

GridPoint GridStageAbout(const ConversionChain& chain, const GeographicPoint& target,
                         double centralMeridian) {
    const double processMeridian = ConversionParameters.CentralMeridian;
    if (centralMeridian == processMeridian) return chain.GridStage(target);
    // The projection sees the longitude only as its difference from the central meridian, so
    // moving the longitude by the difference of the meridians gives the same projection, as
    // long as both subtractions are exact; they are for longitudes near both meridians.
    const Extended shift =
        static_cast<Extended>(processMeridian) - static_cast<Extended>(centralMeridian);
    GeographicPoint moved = target;
    moved.Longitude = target.Longitude + shift;
    if (moved.Longitude - static_cast<Extended>(processMeridian) !=
        target.Longitude - static_cast<Extended>(centralMeridian)) {
        throw Error("longitude too far from the central meridian " +
                    std::to_string(static_cast<int>(centralMeridian)));
    }
    return chain.GridStage(moved);
}

std::string ZoneTally::Warning(const std::string& fileName) const {
    if (Count == 0) return {};
    return fileName + ": warning: " + std::to_string(Count) +
           (Count == 1 ? " point lies" : " points lie") +
           " more than 1.5 degrees of longitude from the central meridian in use (first on line " +
           std::to_string(FirstLine) +
           "); Penghu, Kinmen and Matsu use -m 119 (or -m auto for longitude/latitude input)";
}

}  // namespace kestrome
