#include "geodesy/errors.h"

namespace kestrome {

const char* FloatingPointError::MessageFor(FloatFault fault) {
    switch (fault) {
        case FloatFault::InvalidOperation:
            return "Invalid floating point operation";
        case FloatFault::DivisionByZero:
            return "Floating point division by zero";
        case FloatFault::Overflow:
            return "Floating point overflow";
    }
    return "Invalid floating point operation";
}

FloatingPointError::FloatingPointError(FloatFault fault)
    : Error(MessageFor(fault)), fault_(fault) {}

ConversionError::ConversionError(const std::string& text)
    : Error("'" + text + "' is not a valid floating point value") {}

FileError::FileError(const std::string& fileName) : Error("Cannot open file " + fileName) {}

}  // namespace kestrome
