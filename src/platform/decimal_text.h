#pragma once
// The C library's correctly rounded conversion of decimal text to extended precision, for the
// texts number_text does not convert itself.

namespace kestrome {

// `text` is [-]DIGITS e[-]EXPONENT, without a decimal separator, so no locale can change it.
// Infinity when it overflows.
long double ParseDecimalText(const char* text);

}  // namespace kestrome
