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

inline bool IsFiniteInput(const CartesianTriple& p) {
    return IsFiniteInput(p.X) && IsFiniteInput(p.Y) && IsFiniteInput(p.Z);
}
inline bool IsFiniteInput(const GeographicPoint& p) {
    return IsFiniteInput(p.Longitude) && IsFiniteInput(p.Latitude);
}

}  // namespace kestrome
