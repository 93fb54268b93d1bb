// Number text: StrToFloat accepts only what strtold reads whole (up to trailing spaces), gives
// a finite value close to strtold's, and the 18-digit text of every value reads back to itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "geodesy/errors.h"
#include "text/number_text.h"

using namespace kestrome;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Extended value;
    try {
        value = StrToFloat(text, '.');
    } catch (const ConversionError&) {
        return 0;
    }
    if (!std::isfinite(value)) std::abort();
    const std::string trimmed = text.substr(text.find_first_not_of(' '));
    char* end = nullptr;
    const long double expected = std::strtold(trimmed.c_str(), &end);
    if (std::string_view(end).find_first_not_of(' ') != std::string_view::npos) std::abort();
    if (std::fabs(value - expected) > 1e-17L * std::fabs(expected) + 1e-4930L) std::abort();

    for (int precision : {15, 18}) {
        const std::string written = FloatToStrF(value, precision, '.');
        if (FloatToStrF(StrToFloat(written, '.'), precision, '.') != written) std::abort();
    }
    return 0;
}
