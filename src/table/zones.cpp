#include "table/zones.h"

#include <cmath>

#include "table/epsg.h"

namespace kestrome {

double AutoCentralMeridian(Extended longitude) {
    return longitude < kAutoZoneSplit ? kWestTm2Zone : kEastTm2Zone;
}

bool OutsideZone(Extended longitude, double centralMeridian) {
    return std::fabs(longitude - static_cast<Extended>(centralMeridian)) > kZoneHalfWidth;
}

GridPoint GridStageAbout(const ConversionChain& chain, const Conversion& conversion,
                         const GeographicPoint& target, double centralMeridian) {
    Conversion about = conversion;
    about.Target.CentralMeridian = centralMeridian;
    return chain.GridStage(about, target);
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
