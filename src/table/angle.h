#pragma once
// Longitudes and latitudes as surveyors write them: decimal degrees, degrees-minutes-seconds
// with degree/minute/second marks or colons, and hemisphere letters.
#include <string>
#include <string_view>

#include "geodesy/arithmetic.h"

namespace kestrome {

enum class AngleAxis { Longitude, Latitude };
enum class AngleStyle { Degrees, DegreesMinutes, DegreesMinutesSeconds };

// Whether a value holds a degree mark or a colon, so that it is read with ReadAngle even where
// plain numbers are expected.
bool HoldsAngleMarks(std::string_view text);

// Reads, with blanks allowed around the parts:
//   decimal degrees (as StrToFloat reads them), D°M'S", D°M.m', D°, DdMmSs, D:M:S, D:M.m
// with an optional hemisphere letter before or after (N/S for a latitude, E/W for a longitude;
// S and W negate) or else an optional sign. Only the last part may have decimals; minutes and
// seconds must be below 60. The value is D + M/60 + S/3600 in extended precision. Marks read:
// ° º d, ' ′ ’ m, " ″ '' s. Text in UTF-8. A text it cannot read throws kestrome::Error.
Extended ReadAngle(std::string_view text, AngleAxis axis);

// Resolution of the written forms: that of six decimals of a degree (about 0.0036") or finer.
inline constexpr int kMinuteDecimals = 6;  // 0.000001'
inline constexpr int kSecondDecimals = 4;  // 0.0001"

// Writes degrees and minutes (121°30.254000'E) or degrees, minutes and seconds
// (121°30'15.2400"E), rounded once at the last decimal written, with the hemisphere letter
// after; `degreeSign` is the degree mark in the text's encoding. Not for Degrees.
std::string WriteAngle(Extended degrees, AngleStyle style, AngleAxis axis,
                       std::string_view degreeSign = "\xC2\xB0");

}  // namespace kestrome
