#pragma once
// Where a plane transformation of TM2 coordinates holds: between the grids of GRS67 and TWD97
// on the meridian it was made for, and (the published formula) on the main island only.
#include <string>

#include "geodesy/conversion.h"

namespace kestrome {

// Whether `conversion` can run through a plane transformation that holds on `planeMeridian`;
// a UsageConflict naming the transformation by `what` when it cannot. With `zonePerRow` (a
// zone column) the source's meridian is each row's, and rows of the other zone fail on their
// own; `stages`: the chain's stages are asked for, which a plane transformation has not.
void CheckPlaneUse(const Conversion& conversion, double planeMeridian, bool zonePerRow, bool stages,
                   const std::string& what);

// The warning for a point given to the published plane formula outside the main island, where
// the formula does not hold: empty for a point at or east of 119.9 degrees east. The point is
// TM2 on the source's grid about `centralMeridian` (GRS67, or TWD97 for the inverse).
std::string PlaneMainIslandWarning(bool fromGrs67, Extended easting, Extended northing,
                                   double centralMeridian);

}  // namespace kestrome
