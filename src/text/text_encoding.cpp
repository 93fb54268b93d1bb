/*
 * Converts between UTF-16 and UTF-8 and tells what a NUL cut off and on which line. Utf16Decoder
 * carries an unfinished code unit or surrogate pair from one Decode call to the next, so Finish
 * has to follow the last block. EncodeUtf16 recognises the forms the decoder writes when it keeps
 * invalid input, and restores their bytes. TextOfFile runs the whole path for a file held in
 * memory, choosing it by the first two bytes.
 */
#include "text/text_encoding.h"

namespace kestrome {
namespace {

// The lead byte carries the length, each further byte six bits: U+03A9 becomes CE A9. Surrogate
// numbers are not refused, which lets Invalid keep a lone one.
void AppendUtf8(unsigned code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

constexpr unsigned kReplacement = 0xFFFD;
constexpr unsigned char kOddByteMark = 0xF8;  // never in UTF-8

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

TextEncoding FileEncoding(std::string_view head) {
    if (head.size() >= 2) {
        const auto first = static_cast<unsigned char>(head[0]);
        const auto second = static_cast<unsigned char>(head[1]);
        if (first == 0xFF && second == 0xFE) return TextEncoding::Utf16LittleEndian;
        if (first == 0xFE && second == 0xFF) return TextEncoding::Utf16BigEndian;
    }
    return TextEncoding::Utf8;
}

Utf16Decoder::Utf16Decoder(TextEncoding encoding, bool keepInvalid)
    : bigEndian_(encoding == TextEncoding::Utf16BigEndian), keepInvalid_(keepInvalid) {}

void Utf16Decoder::Invalid(unsigned unit, std::string& out) const {
    AppendUtf8(keepInvalid_ ? unit : kReplacement, out);
}

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
    // An estimate of one and a half bytes per code unit: 1000 bytes reserve 754 more. Text that
    // needs more still fits, as the string grows.
    out.reserve(out.size() + bytes.size() / 2 * 3 / 2 + 4);
    std::size_t i = 0;
    for (;;) {
        unsigned first, second;
        // The byte left by the previous block is the first of this unit, so only one new byte is
        // taken.
        if (pendingByte_ >= 0) {
            if (i >= bytes.size()) return;
            first = static_cast<unsigned>(pendingByte_);
            second = static_cast<unsigned char>(bytes[i++]);
            pendingByte_ = -1;
        } else {
            if (i >= bytes.size()) return;
            if (i + 1 >= bytes.size()) {
                pendingByte_ = static_cast<unsigned char>(bytes[i]);
                return;
            }
            first = static_cast<unsigned char>(bytes[i]);
            second = static_cast<unsigned char>(bytes[i + 1]);
            i += 2;
        }
        const unsigned unit = bigEndian_ ? (first << 8 | second) : (second << 8 | first);
        // A waiting high surrogate is settled before the new unit: D83D then DE00 gives 10000 +
        // F400 + 200 = U+1F600. Without a low one after it, the high one is invalid and the new
        // unit is still handled below.
        if (pendingHigh_ != 0) {
            const unsigned high = pendingHigh_;
            pendingHigh_ = 0;
            if (IsLowSurrogate(unit)) {
                AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
                continue;
            }
            Invalid(high, out);
        }
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else if (IsLowSurrogate(unit)) {
            Invalid(unit, out);
        } else {
            AppendUtf8(unit, out);
        }
    }
}

void Utf16Decoder::Finish(std::string& out) {
    // The surrogate came before the odd byte, so it is written first.
    if (pendingHigh_ != 0) Invalid(pendingHigh_, out);
    if (pendingByte_ >= 0) {
        if (keepInvalid_) {
            out += static_cast<char>(kOddByteMark);
            // Four bits go into each of the two bytes: 0A becomes F8 80 8A.
            out += static_cast<char>(0x80 | (pendingByte_ >> 4));
            out += static_cast<char>(0x80 | (pendingByte_ & 0x0F));
        } else {
            AppendUtf8(kReplacement, out);
        }
    }
    pendingHigh_ = 0;
    pendingByte_ = -1;
}

void EncodeUtf16(std::string_view utf8, TextEncoding encoding, std::string& out) {
    const bool bigEndian = encoding == TextEncoding::Utf16BigEndian;
    auto unit = [&](unsigned u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    auto continuation = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // Tested before the length is chosen, where F8 would count as invalid and be replaced.
        // Both following bytes must be below 90, since each holds only four bits.
        if (c == kOddByteMark && continuation(i + 1) && continuation(i + 2) && s[i + 1] < 0x90 &&
            s[i + 2] < 0x90) {
            out += static_cast<char>((s[i + 1] & 0x0F) << 4 | (s[i + 2] & 0x0F));
            i += 3;
            continue;
        }
        // Length 0 marks a byte that starts no character: a continuation byte on its own, C0, C1,
        // or F5 and above.
        std::size_t length = c < 0x80                ? 1
                             : c >= 0xC2 && c < 0xE0 ? 2
                             : c >= 0xE0 && c < 0xF0 ? 3
                             : c >= 0xF0 && c < 0xF5 ? 4
                                                     : 0;
        unsigned code = length == 1   ? c
                        : length == 2 ? c & 0x1F
                        : length == 3 ? c & 0x0F
                                      : c & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            if (!continuation(i + k)) {
                length = 0;
                break;
            }
            code = code << 6 | (s[i + k] & 0x3F);
        }
        // Only one byte is passed over, so reading resumes at the next: E9 41 gives U+FFFD and
        // then 'A'.
        if (length == 0 || code > 0x10FFFF) {
            unit(kReplacement);
            ++i;
            continue;
        }
        i += length;
        if (code >= 0x10000) {
            // The reverse of the decoder's sum: for U+1F600, F600 splits into 3D and 200, giving
            // D83D DE00.
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);  // a kept surrogate goes back as the unit it was
        }
    }
}

std::string TextOfFile(std::string_view bytes) {
    const TextEncoding encoding = FileEncoding(bytes);
    if (encoding == TextEncoding::Utf8) return std::string(bytes);
    Utf16Decoder decoder(encoding);
    std::string text;
    decoder.Decode(bytes.substr(kUtf16MarkLength), text);
    decoder.Finish(text);
    return text;
}

bool HasTextAfterNul(std::string_view afterNul) {
    for (char c : afterNul)
        if (c != '\r' && c != '\n' && c != '\0') return true;
    return false;
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
            ++line;
    }
    return line;
}

}  // namespace kestrome
