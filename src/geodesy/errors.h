#pragma once
// The errors the system reports to the user. Their messages are the user-visible texts.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrome {

// What a message says, for a front end that words it in its own language: a stable key and the
// values its text names, in order, as the English text writes them. A message is one or more
// parts, their texts one after the other (a later part's text starts with its own ": " or "; ").
struct MessagePart {
    std::string Key;
    std::vector<std::string> Args;
};
using MessageParts = std::vector<MessagePart>;

// Base of every error the window's error report and the command line show. Its what() is the
// English text; Parts() is empty when no key says it.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    Error(const std::string& text, MessageParts parts)
        : std::runtime_error(text), parts_(std::move(parts)) {}
    const MessageParts& Parts() const { return parts_; }

  private:
    MessageParts parts_;
};

enum class FloatFault { InvalidOperation, DivisionByZero, Overflow };

// An invalid operation, a division by zero or an overflow inside a computation.
class FloatingPointError : public Error {
  public:
    explicit FloatingPointError(FloatFault fault);
    FloatFault fault() const { return fault_; }
    static const char* MessageFor(FloatFault fault);

  private:
    FloatFault fault_;
};

// A text that is not a number: "'%s' is not a valid floating point value". A text longer than
// kMaxQuotedCharacters characters (UTF-8) is quoted by its start, "…" and its length:
// "'123456…' (2000000 characters) is not a valid floating point value".
class ConversionError : public Error {
  public:
    explicit ConversionError(std::string_view text);
};
inline constexpr std::size_t kMaxQuotedCharacters = 60;

// The text quoted as above: whole, or its first kMaxQuotedCharacters characters, "…" and its
// length.
std::string QuotedText(std::string_view text);

// A file that cannot be opened: "Cannot open file %s".
class FileError : public Error {
  public:
    explicit FileError(const std::string& fileName);
};

// Choices for one run that do not go together (an EPSG code and an option that contradicts it,
// say): the message names both. Front ends report it as a usage error.
class UsageConflict : public Error {
  public:
    using Error::Error;
};

}  // namespace kestrome
