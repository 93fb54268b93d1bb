#pragma once
// Numbers to and from text in the general number format. The decimal separator is a
// parameter: the window passes the user's locale separator, the command line '.'.
#include <string>
#include <string_view>

#include "geodesy/arithmetic.h"

namespace kestrome {

// Spaces (code 32 only), optional sign, digits with an optional decimal separator and at least
// one digit, optional exponent, spaces. Anything else, or a value beyond the extended range,
// throws ConversionError ("'%s' is not a valid floating point value").
Extended StrToFloat(std::string_view text, char decimalSeparator = '.');

// General format with `precision` significant digits (rounded first to 18 digits, then to P).
std::string FloatToStrF(Extended value, int precision, char decimalSeparator = '.');
// General format with 15 significant digits.
std::string FloatToStr(Extended value, char decimalSeparator = '.');
std::string IntToStr(long long value);

}  // namespace kestrome
