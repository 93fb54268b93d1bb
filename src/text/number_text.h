#pragma once
// Numbers to and from text in the general number format. The decimal separator is a
// parameter: the window passes the user's locale separator, the command line '.'.
// None of these functions depends on the process locale.
#include <string>
#include <string_view>

#include "geodesy/arithmetic.h"

namespace kestrome {

// Spaces (code 32 only), optional sign, digits with an optional decimal separator and at least
// one digit, optional exponent, spaces. Anything else, or a value beyond the extended range,
// throws ConversionError ("'%s' is not a valid floating point value").
Extended StrToFloat(std::string_view text, char decimalSeparator = '.');

// General format with `precision` significant digits (rounded first to 18 digits, then to P).
// A precision outside 1..18 is taken as the nearest of those bounds.
std::string FloatToStrF(Extended value, int precision, char decimalSeparator = '.');
// General format with 15 significant digits.
std::string FloatToStr(Extended value, char decimalSeparator = '.');
std::string IntToStr(long long value);

// The text of FloatToStrF written to `out`, which must hold kMaxFloatTextLength characters;
// returns the end of the text (no terminating NUL). For writers of many numbers.
inline constexpr int kMaxFloatTextLength = 32;
char* FloatToChars(char* out, Extended value, int precision, char decimalSeparator = '.');

// What FloatToChars writes for every value within `bound` of `estimate`, when it writes them all
// alike: no rounding edge of the `precision` digits lies within reach (with room for the first
// rounding to 18 digits and this function's own roundings). Otherwise nothing is written and
// the result is nullptr. Conservative: nullptr for magnitudes outside 1e-3..1e15 and for digits
// finer than about 1e-15 of the value.
char* SettledFloatToChars(char* out, double estimate, double bound, int precision,
                          char decimalSeparator = '.');

}  // namespace kestrome
