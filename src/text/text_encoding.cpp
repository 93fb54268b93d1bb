#include "text/text_encoding.h"

namespace kestrome {
namespace {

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

Utf16Decoder::Utf16Decoder(TextEncoding encoding)
    : bigEndian_(encoding == TextEncoding::Utf16BigEndian) {}

void Utf16Decoder::Decode(std::string_view bytes, std::string& out) {
    out.reserve(out.size() + bytes.size() / 2 * 3 / 2 + 4);
    std::size_t i = 0;
    for (;;) {
        unsigned first, second;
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
        if (pendingHigh_ != 0) {
            const unsigned high = pendingHigh_;
            pendingHigh_ = 0;
            if (IsLowSurrogate(unit)) {
                AppendUtf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
                continue;
            }
            AppendUtf8(kReplacement, out);
        }
        if (IsHighSurrogate(unit)) {
            pendingHigh_ = unit;
        } else if (IsLowSurrogate(unit)) {
            AppendUtf8(kReplacement, out);
        } else {
            AppendUtf8(unit, out);
        }
    }
}

void Utf16Decoder::Finish(std::string& out) {
    if (pendingHigh_ != 0) AppendUtf8(kReplacement, out);
    if (pendingByte_ >= 0) AppendUtf8(kReplacement, out);
    pendingHigh_ = 0;
    pendingByte_ = -1;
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
