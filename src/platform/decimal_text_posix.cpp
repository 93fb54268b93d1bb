/*
 * Calls strtold_l with a "C" locale object created once and reused by later calls.
 */
#include <locale.h>
#include <stdlib.h>

#include "platform/decimal_text.h"

namespace kestrome {

long double ParseDecimalText(const char* text) {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(text, nullptr, c);
}

}  // namespace kestrome
