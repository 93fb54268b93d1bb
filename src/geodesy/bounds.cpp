/*
 * Range checks that throw a RangeError carrying both a finished English message and a key with its
 * values as text. The latitude, longitude and parameter checks ask whether the value is not inside
 * its range, rather than whether it is outside, so a NaN is refused too. The limits themselves are
 * allowed values.
 */
#include "geodesy/bounds.h"

#include <string>

#include "text/number_text.h"

namespace kestrome {
namespace {

// The footpoint search stops within this many metres of the arc; a target this far beyond the
// arc at a pole can only end on the pole itself.
constexpr Extended kPoleSlack = 1e-6L;

// `key` names `what` for a front end that words the message itself.
[[noreturn]] void RaiseOutOfRange(const char* what, const char* key, Extended value,
                                  Extended bound) {
    // The key's values stand in the order of the sentence: value, lower limit, upper limit.
    throw RangeError(std::string(what) + " " + FloatToStr(value) + " is out of range (" +
                         FloatToStr(-bound) + " to " + FloatToStr(bound) + ")",
                     {{key, {FloatToStr(value), FloatToStr(-bound), FloatToStr(bound)}}});
}

}  // namespace

void CheckLatitude(Extended latitude) {
    if (!(latitude >= -kMaxLatitude && latitude <= kMaxLatitude))
        RaiseOutOfRange("Latitude", "latitude-out-of-range", latitude, kMaxLatitude);
}

// The offset is a plain difference, not wrapped at 180 degrees: longitude -179 with meridian 179
// counts as -358, not 2.
void CheckGridLongitude(Extended longitude, double meridian) {
    const Extended centralMeridian = meridian;
    const Extended offset = longitude - centralMeridian;
    if (!(offset >= -kMaxGridLongitudeOffset && offset <= kMaxGridLongitudeOffset))
        throw RangeError("Longitude " + FloatToStr(longitude) + " lies more than " +
                             FloatToStr(kMaxGridLongitudeOffset) +
                             " degrees from the central meridian " + FloatToStr(centralMeridian),
                         {{"longitude-off-meridian",
                           {FloatToStr(longitude), FloatToStr(kMaxGridLongitudeOffset),
                            FloatToStr(centralMeridian)}}});
}

// The arcs alone decide; northing serves only the message. With the slack, a target 0.0000005 m
// past a pole's arc passes and one 0.000002 m past it throws.
void CheckFootpointNorthing(Extended northing, Extended arcTarget, Extended arcAtSouthPole,
                            Extended arcAtNorthPole) {
    if (arcTarget > arcAtNorthPole + kPoleSlack || arcTarget < arcAtSouthPole - kPoleSlack)
        throw RangeError("Northing " + FloatToStr(northing) + " lies beyond the pole",
                         {{"northing-beyond-pole", {FloatToStr(northing)}}});
}

// Hands the value back so that a check can stand inside an initializer, as in TransformationGiven.
// The switch has no default: a parameter without a case would be returned unchecked.
double CheckedParameter(Parameter parameter, double value) {
    switch (parameter) {
        case Parameter::CentralMeridian:
            if (!(value >= -kMaxCentralMeridian && value <= kMaxCentralMeridian))
                RaiseOutOfRange("Central meridian", "meridian-out-of-range", value,
                                kMaxCentralMeridian);
            break;
        case Parameter::DX:
        case Parameter::DY:
        case Parameter::DZ:
            if (!(value >= -kMaxShift && value <= kMaxShift)) {
                // RaiseOutOfRange does not return, so the last call is reached only for DZ.
                const bool dx = parameter == Parameter::DX, dy = parameter == Parameter::DY;
                if (dx) RaiseOutOfRange("Shift dX", "dx-out-of-range", value, kMaxShift);
                if (dy) RaiseOutOfRange("Shift dY", "dy-out-of-range", value, kMaxShift);
                RaiseOutOfRange("Shift dZ", "dz-out-of-range", value, kMaxShift);
            }
            break;
    }
    return value;
}

}  // namespace kestrome
