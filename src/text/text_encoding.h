#pragma once
// What a point file's bytes hold before they are split: UTF-16 files (announced by their byte
// order mark) decoded to UTF-8, and the check that a NUL byte, which ends the text, cut nothing
// off. Plain C++, shared by the command line and the window.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrome {

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian };

// Bytes a byte order mark can take; FileEncoding needs this many (or the whole file if shorter).
inline constexpr std::size_t kUtf16MarkLength = 2;

// UTF-16 when the text starts with the mark FF FE (little endian) or FE FF (big endian);
// otherwise the bytes are taken as they are (a UTF-8 mark is skipped by the splitting).
TextEncoding FileEncoding(std::string_view head);

// Decodes UTF-16 to UTF-8, block by block: a code unit or a surrogate pair split between two
// blocks is completed by the next. A lone surrogate or a final odd byte becomes U+FFFD, or,
// with `keepInvalid`, a form that is not valid UTF-8 and that EncodeUtf16 turns back into the
// very bytes: the surrogate as UTF-8 would write its number (ED A0 80..ED BF BF), the odd byte
// B as F8, 80|B>>4, 80|B&15. So a row holding one is known to be broken and can be written
// back as it came.
class Utf16Decoder {
  public:
    explicit Utf16Decoder(TextEncoding encoding, bool keepInvalid = false);

    // Appends the UTF-8 text of `bytes` (following the bytes decoded before) to `out`.
    void Decode(std::string_view bytes, std::string& out);
    // Appends what an unfinished end leaves (U+FFFD for an odd byte or a lone high surrogate).
    void Finish(std::string& out);

  private:
    void Invalid(unsigned unit, std::string& out) const;

    bool bigEndian_;
    bool keepInvalid_;
    int pendingByte_ = -1;      // the first byte of a code unit not complete yet
    unsigned pendingHigh_ = 0;  // a high surrogate waiting for its low one
};

// Appends UTF-8 text as UTF-16 in the given byte order (no mark), and the forms Utf16Decoder
// keeps for invalid units as the bytes they came from. Another byte that is not valid UTF-8
// becomes U+FFFD.
void EncodeUtf16(std::string_view utf8, TextEncoding encoding, std::string& out);

// The whole UTF-8 text of a file's bytes: decoded from UTF-16 (without its mark) when the mark
// says so, otherwise the bytes unchanged.
std::string TextOfFile(std::string_view bytes);

// The text after the NUL that ends a text: true when it holds anything besides line ends (CR,
// LF) and further NULs, i.e. when stopping at the NUL leaves something unread.
bool HasTextAfterNul(std::string_view afterNul);

// The line (from 1; lines end at CR, LF or CR LF) on which the byte at `offset` lies; an offset
// at the end of the text (where a NUL cut it) lies on the line after a final line end.
std::size_t LineAt(std::string_view text, std::size_t offset);

// The report for a NUL with text after it: "FILE:LINE: " goes in front on the command line.
inline constexpr const char* kTextAfterNulMessage = "Text after a NUL byte was not read";

}  // namespace kestrome
