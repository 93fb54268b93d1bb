#pragma once
// The EPSG codes of the Taiwan coordinate systems the engine converts between: each fixes the
// datum, whether values are TM2 grid or longitude/latitude, and the TM2 central meridian.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "geodesy/chains.h"

namespace kestrome {

struct EpsgSystem {
    int Code;
    kestrome::Datum Datum;
    bool Grid;               // TM2 easting/northing; otherwise longitude/latitude in degrees
    double CentralMeridian;  // degrees; 0 for longitude/latitude
    const char* Name;        // as EPSG names it
};

std::span<const EpsgSystem> EpsgSystems();

// The system a text such as "EPSG:3826" (any letter case) names. Empty when the text does not
// start with "EPSG:"; throws kestrome::Error when it does but the code is not one of ours.
std::optional<EpsgSystem> FindEpsgSystem(std::string_view text);

// "EPSG:3826 (TWD97 / TM2 zone 121)"
std::string DescribeEpsg(const EpsgSystem& system);

}  // namespace kestrome
