#include "table/encoding.h"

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
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= n) return mayBeCut;
            const unsigned char b = s[i + k];
            if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return false;
        }
        i += length;
    }
    return true;
}

Charset DetectCharset(std::string_view head) {
    if (IsValidUtf8(head, true)) return Charset::Utf8;
    Recoder big5(Charset::Big5, Charset::Utf8);
    std::string ignored;
    const size_t used = big5.ConvertSome(head, ignored);
    return used != std::string::npos && head.size() - used <= 1 ? Charset::Big5 : Charset::Utf8;
}

bool Recoder::Convert(std::string_view in, std::string& out) {
    const size_t start = out.size();
    if (ConvertSome(in, out) == in.size()) return true;
    out.resize(start);
    return false;
}

}  // namespace kestrome
