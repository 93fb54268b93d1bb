/*
 * Tells UTF-8 from Big5 by trying the text line by line. HasHighByte first dismisses plain ASCII;
 * then each line with high bytes counts for UTF-8 if IsValidUtf8 accepts it, or else for Big5 if a
 * Recoder can convert it. The larger count decides. Convert is the all-or-nothing form of the
 * platform's ConvertSome.
 */
#include "table/encoding.h"

#include <cstdint>
#include <cstring>

namespace kestrome {

bool IsValidUtf8(std::string_view text, bool mayBeCut) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        // Narrowed below for four lead bytes: E0 and F0 to refuse overlong forms, ED to refuse
        // surrogates, F4 to stay within U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            // Continuation bytes without a lead, C0 and C1 (overlong) and F5 upwards.
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            // The bytes before the cut have been checked, so a wrong second byte fails even in a
            // cut-off sequence.
            if (i + k >= n) return mayBeCut;
            const unsigned char b = s[i + k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

namespace {

// Whether any byte of `text` has its high bit: a word at a time, since table mode asks this of
// every block of a file until one has.
bool HasHighByte(std::string_view text) {
    constexpr std::uint64_t kHighs = 0x8080808080808080;
    std::uint64_t any = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        // memcpy reads the word wherever it lies; a cast pointer would need alignment.
        std::memcpy(&w, text.data() + i, 8);
        any |= w;
    }
    for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
    return (any & kHighs) != 0;
}

}  // namespace

std::optional<Charset> DetectCharset(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return Charset::Utf8;
    if (!HasHighByte(text)) return std::nullopt;  // ASCII: nothing to tell
    size_t utf8 = 0, big5 = 0;
    std::optional<Recoder> fromBig5;
    std::string ignored;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = pos;
        bool high = false;
        for (; end < text.size() && text[end] != '\n' && text[end] != '\r'; ++end)
            high = high || (text[end] & 0x80) != 0;
        const std::string_view line = text.substr(pos, end - pos);
        const bool last = end == text.size();
        // Between CR and LF this leaves an empty line, which has no high byte and counts for
        // nothing.
        pos = end + 1;
        if (!high) continue;
        if (IsValidUtf8(line, last)) {
            ++utf8;
            continue;
        }
        // Opened at the first line that is not UTF-8, so UTF-8 files never need the converter.
        if (!fromBig5) fromBig5.emplace(Charset::Big5, Charset::Utf8);
        ignored.clear();
        const size_t used = fromBig5->ConvertSome(line, ignored);
        // One byte may be left over on a last line without a line end: the lead of a cut-off pair.
        if (used == line.size() || (last && used != std::string::npos && line.size() - used <= 1))
            ++big5;
    }
    // A tie goes to UTF-8.
    if (big5 > utf8) return Charset::Big5;
    if (utf8 > 0) return Charset::Utf8;
    return std::nullopt;
}

bool Recoder::Convert(std::string_view in, std::string& out) {
    const size_t start = out.size();
    // npos never equals the size, so this one test covers invalid and cut-off input.
    if (ConvertSome(in, out) == in.size()) return true;
    out.resize(start);
    return false;
}

}  // namespace kestrome
