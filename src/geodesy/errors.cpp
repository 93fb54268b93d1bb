/*
 * Builds the error texts and, beside each, the key and values with which a front end can word the
 * message itself. Fault texts and fault keys come from two parallel switches over one enum, so a
 * new fault needs a case in both. A text that fails to parse goes through QuotedText, which limits
 * how much of it the message repeats.
 */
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
    // Reached only by a value outside the enum, which then reads as an invalid operation.
    return "Invalid floating point operation";
}

namespace {

const char* KeyFor(FloatFault fault) {
    switch (fault) {
        case FloatFault::InvalidOperation:
            break;
        case FloatFault::DivisionByZero:
            return "division-by-zero";
        case FloatFault::Overflow:
            return "overflow";
    }
    return "invalid-operation";
}

}  // namespace

FloatingPointError::FloatingPointError(FloatFault fault)
    : Error(MessageFor(fault), {{KeyFor(fault), {}}}), fault_(fault) {}

std::string QuotedText(std::string_view text) {
    std::size_t characters = 0;
    std::size_t cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        // Set at the first byte of character 61, so the cut never splits a character. The loop
        // still runs to the end, because the message gives the full count.
        if (characters == kMaxQuotedCharacters) cut = i;
        ++characters;
    }
    if (characters <= kMaxQuotedCharacters) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, cut)) + "\u2026' (" + std::to_string(characters) +
           " characters)";
}

// A bad text of megabytes would otherwise be copied into every report of it.
ConversionError::ConversionError(std::string_view text)
    : Error(QuotedText(text) + " is not a valid floating point value",
            {{"not-a-number", {QuotedText(text)}}}) {}

FileError::FileError(const std::string& fileName)
    : Error("Cannot open file " + fileName, {{"cannot-open", {fileName}}}) {}

}  // namespace kestrome
