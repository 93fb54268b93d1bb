#include "geodesy/bounds.h"

#include <string>

#include "text/number_text.h"

namespace kestrome {
namespace {

// The footpoint search stops within this many metres of the arc; a target this far beyond the
// arc at a pole can only end on the pole itself.
constexpr Extended kPoleSlack = 1e-6L;

[[noreturn]] void RaiseOutOfRange(const char* what, Extended value, Extended bound) {
    throw RangeError(std::string(what) + " " + FloatToStr(value) + " is out of range (" +
                     FloatToStr(-bound) + " to " + FloatToStr(bound) + ")");
}

}  // namespace

void CheckLatitude(Extended latitude) {
    if (!(latitude >= -kMaxLatitude && latitude <= kMaxLatitude))
        RaiseOutOfRange("Latitude", latitude, kMaxLatitude);
}

void CheckGridLongitude(Extended longitude, double meridian) {
    const Extended centralMeridian = meridian;
    const Extended offset = longitude - centralMeridian;
    if (!(offset >= -kMaxGridLongitudeOffset && offset <= kMaxGridLongitudeOffset))
        throw RangeError("Longitude " + FloatToStr(longitude) + " lies more than " +
                         FloatToStr(kMaxGridLongitudeOffset) +
                         " degrees from the central meridian " + FloatToStr(centralMeridian));
}

void CheckFootpointNorthing(Extended northing, Extended arcTarget, Extended arcAtSouthPole,
                            Extended arcAtNorthPole) {
    if (arcTarget > arcAtNorthPole + kPoleSlack || arcTarget < arcAtSouthPole - kPoleSlack)
        throw RangeError("Northing " + FloatToStr(northing) + " lies beyond the pole");
}

double CheckedParameter(Parameter parameter, double value) {
    switch (parameter) {
        case Parameter::CentralMeridian:
            if (!(value >= -kMaxCentralMeridian && value <= kMaxCentralMeridian))
                RaiseOutOfRange("Central meridian", value, kMaxCentralMeridian);
            break;
        case Parameter::DX:
        case Parameter::DY:
        case Parameter::DZ:
            if (!(value >= -kMaxShift && value <= kMaxShift)) {
                const char* name = parameter == Parameter::DX   ? "Shift dX"
                                   : parameter == Parameter::DY ? "Shift dY"
                                                                : "Shift dZ";
                RaiseOutOfRange(name, value, kMaxShift);
            }
            break;
    }
    return value;
}

}  // namespace kestrome
