#pragma once
// Transformations of TM2 grid coordinates on the plane, without the datum chain:
//   E' = ((E + TE) + A·E) + B·N
//   N' = ((N + TN) + D·N) + C·E
// computed in extended precision in that order. A similarity has C = -B and D = A.
#include "geodesy/coordinates.h"

namespace kestrome {

struct PlaneTransformation {
    double TE, TN;  // metres
    double A, B, C, D;
};

// The published 4-parameter formula from TWD67 TM2 to TWD97 TM2 on central meridian 121 (main
// island). X is the easting; B has the same sign in both lines, as published.
inline constexpr PlaneTransformation PublishedPlane4{807.8,       -248.6,      0.00001549,
                                                     0.000006521, 0.000006521, 0.00001549};

GridPoint ApplyPlane(const PlaneTransformation& t, Extended easting, Extended northing);

// The exact inverse: the point that ApplyPlane takes to (easting, northing), to rounding.
GridPoint ApplyPlaneInverse(const PlaneTransformation& t, Extended easting, Extended northing);

// One TM2 point through the transformation, forward from GRS67 or inverse from TWD97, on the
// grids about `centralMeridian`. The result must mean a place on its own ellipsoid: beyond the
// engine's TM2 bounds it throws RangeError, as the chain would.
struct PlaneResult {
    GridPoint Grid;
    GeographicPoint Place;  // of Grid, on the target's ellipsoid
};
PlaneResult ConvertOnPlane(const PlaneTransformation& t, bool fromGrs67, Extended easting,
                           Extended northing, double centralMeridian);

}  // namespace kestrome
