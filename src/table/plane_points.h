#pragma once
// A TM2 point through a plane transformation between the grids of GRS67 and TWD97: the one
// computation behind plain lines and table rows, so that both give the same digits.
#include <string>

#include "geodesy/coordinates.h"
#include "geodesy/plane_formula.h"

namespace kestrome {

struct PlanePoint {
    GridPoint Grid;          // the transformed TM2 point, in extended precision
    GeographicPoint Target;  // its longitude and latitude on the target's ellipsoid
};

// Forward from GRS67 (`fromGrs67`), inverse from TWD97, on the grids about `centralMeridian`.
// The result must mean a place on its own ellipsoid: beyond the TM2 bounds it throws
// RangeError, as the chain would.
PlanePoint ConvertOnPlane(const PlaneTransformation& plane, bool fromGrs67, double centralMeridian,
                          Extended easting, Extended northing);

// The published formula holds on the main island only: the warning for a source point west of
// 119.9 degrees east, else empty.
std::string MainIslandWarning(bool fromGrs67, double centralMeridian, Extended easting,
                              Extended northing);

}  // namespace kestrome
