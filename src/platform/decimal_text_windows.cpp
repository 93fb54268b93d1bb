#include <stdlib.h>

#include "platform/decimal_text.h"

namespace kestrome {

// MinGW-w64's own conversion (gdtoa, correctly rounded to the 64-bit significand), not the
// Microsoft run-time's strtold, which reads the text as a double. The tests hold its results to
// the glibc ones bit for bit.
long double ParseDecimalText(const char* text) { return __mingw_strtold(text, nullptr); }

}  // namespace kestrome
