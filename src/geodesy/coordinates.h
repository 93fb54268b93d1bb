#pragma once
// The coordinate records that pass between the stages of a conversion.
#include "geodesy/arithmetic.h"

namespace kestrome {

struct CartesianTriple {
    Extended X, Y, Z;  // metres, Earth-centred
};
struct GeographicPoint {
    Extended Longitude, Latitude;  // degrees
};
struct GridPoint {
    Extended Easting, Northing;  // metres
};

}  // namespace kestrome
