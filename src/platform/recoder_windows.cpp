// Through UTF-16, as Windows converts: code page 950 for Big5 (the code page the iconv side
// names), the system's UTF-8, and UTF-16 by hand.
#include <windows.h>

#include "table/encoding.h"

namespace kestrome {
namespace {

constexpr UINT kBig5CodePage = 950;
constexpr size_t kInvalid = std::string::npos;

bool IsHighSurrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The length of the head of `in` that holds whole characters (the rest is a character cut off
// at the end), or kInvalid.
size_t WholeCharacters(Charset from, std::string_view in) {
    // Unsigned bytes, so that the comparisons and shifts below do not meet negative values.
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    switch (from) {
        case Charset::Utf8: {
            // Cut-off text passes this check, so what remains is to find where its last character
            // begins.
            if (!IsValidUtf8(in, true)) return kInvalid;
            // Back to the start of the last sequence; cut off when it runs past the end.
            size_t start = n;
            while (start > 0 && n - start < 4 && (s[start - 1] & 0xC0) == 0x80) --start;
            // Valid text cannot begin with a continuation byte, so only empty text gets here.
            if (start == 0) return n;
            const unsigned char lead = s[start - 1];
            const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // For 41 E4 B8, n is 3 and the lead E4 stands at 1: 1 + 3 > 3, so the head is the one
            // byte 41.
            return start - 1 + length > n ? start - 1 : n;
        }
        case Charset::Big5: {
            size_t i = 0;
            while (i < n) {
                // Pairs are stepped through from the front because a second byte can also have the
                // value of a lead byte; looking at the last byte alone would not tell. Whether a
                // pair stands for a character is left to MultiByteToWideChar.
                if (!::IsDBCSLeadByteEx(kBig5CodePage, s[i])) {
                    ++i;
                } else if (i + 1 == n) {
                    return i;
                } else {
                    i += 2;
                }
            }
            return n;
        }
        case Charset::Utf16Le:
        case Charset::Utf16Be: {
            const bool little = from == Charset::Utf16Le;
            size_t i = 0;
            for (; i + 1 < n; i += 2) {
                const unsigned u = little ? s[i] | s[i + 1] << 8 : s[i] << 8 | s[i + 1];
                // A low half is stepped over together with its high half below, so one met here
                // stands alone.
                if (IsLowSurrogate(u)) return kInvalid;
                if (!IsHighSurrogate(u)) continue;
                // With 6 bytes and a high half at 4, 4 + 3 >= 6 and the head ends at 4.
                if (i + 3 >= n) return i;  // its low half comes with the next piece
                const unsigned low = little ? s[i + 2] | s[i + 3] << 8 : s[i + 2] << 8 | s[i + 3];
                if (!IsLowSurrogate(low)) return kInvalid;
                // Past the low half; the loop's own step passes the high one.
                i += 2;
            }
            // An odd last byte stays out of the head: 5 bytes give 4.
            return i;
        }
    }
    return kInvalid;
}

// Replaces the contents of `wide`. `in` must be a head measured by WholeCharacters: the UTF-16
// branch halves the size and checks nothing, and a cut-off character would fail the other branch.
bool ToUtf16(Charset from, std::string_view in, std::wstring& wide) {
    wide.clear();
    // The system call reports a size of zero as an error, so empty text has to succeed here.
    if (in.empty()) return true;
    if (from == Charset::Utf16Le || from == Charset::Utf16Be) {
        const auto* s = reinterpret_cast<const unsigned char*>(in.data());
        wide.resize(in.size() / 2);
        for (size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<wchar_t>(from == Charset::Utf16Le ? s[2 * i] | s[2 * i + 1] << 8
                                                                    : s[2 * i] << 8 | s[2 * i + 1]);
        return true;
    }
    const UINT page = from == Charset::Big5 ? kBig5CodePage : CP_UTF8;
    const int size = static_cast<int>(in.size());
    // The first call only measures. MB_ERR_INVALID_CHARS makes it return 0 for an invalid sequence
    // instead of putting a replacement character in.
    const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<size_t>(n));
    return ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in.data(), size, wide.data(), n) == n;
}

// Appends to `out`, unlike ToUtf16, which replaces; when it fails, `out` has its old length.
bool FromUtf16(Charset to, std::wstring_view wide, std::string& out) {
    if (wide.empty()) return true;
    if (to == Charset::Utf16Le || to == Charset::Utf16Be) {
        for (const wchar_t w : wide) {
            const auto u = static_cast<unsigned>(w);
            const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
            out += to == Charset::Utf16Le ? low : high;
            out += to == Charset::Utf16Le ? high : low;
        }
        return true;
    }
    const bool big5 = to == Charset::Big5;
    const UINT page = big5 ? kBig5CodePage : CP_UTF8;
    // No best fit, and any character the code page lacks fails the text, as iconv does.
    const DWORD flags = big5 ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
    BOOL defaulted = FALSE;
    // For UTF-8 this pointer must be null, or the call fails; there WC_ERR_INVALID_CHARS reports
    // errors instead. For Big5 it is the one sign that a character was missing, since the call
    // itself still succeeds.
    BOOL* usedDefault = big5 ? &defaulted : nullptr;
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
    if (n <= 0 || defaulted) return false;
    const size_t old = out.size();
    out.resize(old + static_cast<size_t>(n));
    if (::WideCharToMultiByte(page, flags, wide.data(), size, out.data() + old, n, nullptr,
                              usedDefault) != n ||
        defaulted) {
        out.resize(old);
        return false;
    }
    return true;
}

}  // namespace

struct Recoder::State {
    Charset From;
    Charset To;
    // Kept between calls so that its storage can be used again; each conversion starts by clearing
    // it.
    std::wstring Wide;
};

Recoder::Recoder(Charset from, Charset to) : state_(new State{from, to, {}}) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
Recoder::~Recoder() = default;

size_t Recoder::ConvertSome(std::string_view in, std::string& out) {
    const size_t whole = WholeCharacters(state_->From, in);
    if (whole == kInvalid) return kInvalid;
    const size_t start = out.size();
    if (!ToUtf16(state_->From, in.substr(0, whole), state_->Wide) ||
        !FromUtf16(state_->To, state_->Wide, out)) {
        out.resize(start);
        return kInvalid;
    }
    // Bytes of the input used, not bytes written; the caller brings the rest again with the next
    // piece.
    return whole;
}

}  // namespace kestrome
