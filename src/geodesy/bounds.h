#pragma once
// The bounds within which coordinates and conversion parameters mean something. A value
// beyond them would still come out as a plausible-looking number; it is a RangeError instead.
// The engine checks coordinates where it uses them; both front ends check parameters here.
#include "geodesy/arithmetic.h"

namespace kestrome {

// A coordinate or parameter beyond its bounds; the message names the value and the bounds.
class RangeError : public Error {
  public:
    using Error::Error;
};

inline constexpr Extended kMaxLatitude = 90;
// The TM2 series mean nothing farther than this from the central meridian.
inline constexpr Extended kMaxGridLongitudeOffset = 90;
inline constexpr double kMaxCentralMeridian = 180;
inline constexpr double kMaxShift = 10000;  // metres, each component

// "Latitude 91 is out of range (-90 to 90)".
void CheckLatitude(Extended latitude);
// A longitude projected to or from TM2: within 90 degrees of the grid's central meridian.
void CheckGridLongitude(Extended longitude, double centralMeridian);
// A TM2 northing whose footpoint would lie beyond a pole: `arcTarget` (the northing over the
// scale) beyond the meridian arc at a pole.
void CheckFootpointNorthing(Extended northing, Extended arcTarget, Extended arcAtSouthPole,
                            Extended arcAtNorthPole);

enum class Parameter { CentralMeridian, DX, DY, DZ };
// The value when it lies within the parameter's bounds; otherwise a RangeError.
double CheckedParameter(Parameter parameter, double value);

}  // namespace kestrome
