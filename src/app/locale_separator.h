#pragma once
// The decimal separator of number text on screen: the user's locale's (LC_NUMERIC, as Qt reads
// it into QLocale; QLocale::setDefault overrides it, e.g. in tests). The same character is used
// for reading and for writing; '.' when the locale's separator is not a single ASCII character.
#include <string>
#include <string_view>

#include "geodesy/arithmetic.h"

class QString;

namespace kestrome {

char DecimalSeparator();

// StrToFloat / FloatToStr / FloatToStrF with DecimalSeparator(), on Qt strings.
Extended ReadNumber(const QString& text);
QString WriteNumber(Extended value);                 // 15 significant digits
QString WriteNumber(Extended value, int precision);  // P significant digits

}  // namespace kestrome
