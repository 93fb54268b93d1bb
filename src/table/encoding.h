#pragma once
// Character sets of point files in table mode: UTF-8 (with or without byte order mark), Big5
// (as Windows code page 950 has it), and UTF-16 for writing back a file read as UTF-16.
// Conversions go through the C library's iconv, on Windows through code page 950 and the
// system's UTF-8 and UTF-16 (platform/recoder_*.cpp); nothing invalid is replaced silently: a
// character the target lacks fails the conversion on both (table mode then writes '?' and says so).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrome {

// The character sets of point files in table mode.
enum class Charset { Utf8, Big5, Utf16Le, Utf16Be };

// Whether `text` is valid UTF-8. With `mayBeCut`, a sequence cut off by the end of the text
// counts as valid (the text is the head of a longer one).
bool IsValidUtf8(std::string_view text, bool mayBeCut = false);

// The character set that a part of a file that is not UTF-16 (FileEncoding of
// text/text_encoding.h tells that by the byte order mark) shows, line by line: UTF-8 for a
// UTF-8 byte order mark; Big5 when more of the lines with bytes above 127 are valid Big5 (and
// not UTF-8) than are valid UTF-8, so that one broken byte does not decide; else UTF-8 when a
// line is valid UTF-8. Empty when no line tells: none has a byte above 127, or none of those is
// valid either way. A last line without a line end may be cut off.
std::optional<Charset> DetectCharset(std::string_view text);

// One direction of conversion, kept open for many texts. Not for sharing between threads.
class Recoder {
  public:
    Recoder(Charset from, Charset to);
    ~Recoder();
    Recoder(const Recoder&) = delete;
    Recoder& operator=(const Recoder&) = delete;

    // Appends the whole of `in` converted to `out`. False (with `out` as it was) when `in` holds
    // a byte that is not valid in the source encoding or a sequence it cuts off.
    bool Convert(std::string_view in, std::string& out);

    // For a stream in pieces: converts as much of `in` as forms whole characters and returns
    // the number of bytes used; the rest (a cut-off character) comes again with the next piece.
    // Returns npos when `in` holds an invalid sequence.
    size_t ConvertSome(std::string_view in, std::string& out);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kestrome
