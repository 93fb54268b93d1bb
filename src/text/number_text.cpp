// Numbers to and from text, independent of the process locale.
//
// Reading: the text is checked against the accepted form by hand. Short decimals (at most 19
// significant digits and a power of ten up to 10^27) are converted with one correctly rounded
// multiplication or division of exact extended values; every other text is handed, normalized,
// to the C library's correctly rounded conversion (platform/decimal_text.h).
//
// Writing: the value is first rounded to 18 significant digits, to nearest with ties to even.
// For values from 0.01 up to 2^63 this is done exactly with 128-bit integer arithmetic; other
// values take their digits from printf's exact "%.17Le" conversion.
#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/decimal_text.h"

namespace kestrome {

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 kPow10[20] = {1ULL,
                            10ULL,
                            100ULL,
                            1000ULL,
                            10000ULL,
                            100000ULL,
                            1000000ULL,
                            10000000ULL,
                            100000000ULL,
                            1000000000ULL,
                            10000000000ULL,
                            100000000000ULL,
                            1000000000000ULL,
                            10000000000000ULL,
                            100000000000000ULL,
                            1000000000000000ULL,
                            10000000000000000ULL,
                            100000000000000000ULL,
                            1000000000000000000ULL,
                            10000000000000000000ULL};

// Powers of ten that extended precision holds exactly (5^27 < 2^64).
constexpr int kMaxExactPow10 = 27;
constexpr Extended kExactPow10[kMaxExactPow10 + 1] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Reject(std::string_view text) { throw ConversionError(text); }

}  // namespace

namespace {

// The common short form, read in one pass: blanks, a sign, at most 19 digits with one
// separator among or after them, blanks. The digits as an integer over a power of ten, both
// exact, so the one division rounds correctly, as the general reading below does for the same
// value. False for any other text, which the general reading then takes.
// The value of the eight ASCII digits at p, or false when one of the bytes is not a digit: all
// eight at once, a word of bytes folded into pairs, fours and the eight.
bool EightDigits(const char* p, u64& value) {
    u64 w;
    std::memcpy(&w, p, sizeof w);
    constexpr u64 kHighNibbles = 0xF0F0F0F0F0F0F0F0, kZeros = 0x3030303030303030;
    // '0' to '9' are 0x30 to 0x39: the high nibble is 3, and adding 6 does not carry into it.
    if ((w & kHighNibbles) != kZeros || ((w + 0x0606060606060606) & kHighNibbles) != kZeros)
        return false;
    if constexpr (std::endian::native != std::endian::little) {
        value = 0;
        for (int i = 0; i < 8; ++i) value = value * 10 + static_cast<u64>(p[i] - '0');
        return true;
    }
    w -= kZeros;
    w = (w * 10) + (w >> 8);  // each even byte: the pair starting there (the first digit lowest)
    w = (((w & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
         (((w >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
        32;
    value = w;
    return true;
}

bool ReadShortDecimal(std::string_view text, char decimalSeparator, Extended& value) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ') ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    u64 m = 0;
    int digits = 0, fractionDigits = 0;
    bool separator = false;
    for (; p != end; ++p) {
        // Eight digits at once; past 19 digits the sum may wrap, but the text then goes to the
        // general reading below.
        if (u64 eight; end - p >= 8 && EightDigits(p, eight)) {
            m = m * 100000000 + eight;
            digits += 8;
            fractionDigits += separator ? 8 : 0;
            p += 7;
            continue;
        }
        const unsigned d = static_cast<unsigned char>(*p) - '0';
        if (d <= 9) {
            m = m * 10 + d;
            ++digits;
            fractionDigits += separator;
        } else if (*p == decimalSeparator && !separator) {
            separator = true;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 19) return false;
    while (p != end && *p == ' ') ++p;
    if (p != end) return false;
    value = static_cast<Extended>(m) / kExactPow10[fractionDigits];
    if (negative) value = -value;
    return true;
}

}  // namespace

Extended StrToFloat(std::string_view text, char decimalSeparator) {
    if (Extended value; ReadShortDecimal(text, decimalSeparator, value)) return value;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    const std::size_t intBegin = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::size_t intEnd = i;
    std::size_t fracBegin = i, fracEnd = i;
    if (i < n && text[i] == decimalSeparator) {
        fracBegin = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        fracEnd = i;
    }
    if (intEnd == intBegin && fracEnd == fracBegin) Reject(text);

    long long exponent = 0;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        const std::size_t expBegin = i;
        // Saturates far beyond any exponent that can give a finite nonzero value.
        for (; i < n && IsDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);
        if (i == expBegin) Reject(text);
        if (negativeExponent) exponent = -exponent;
    }
    while (i < n && text[i] == ' ') ++i;
    if (i != n) Reject(text);

    // The significant digits: integer and fraction digits without leading or trailing zeros.
    std::string_view intDigits = text.substr(intBegin, intEnd - intBegin);
    std::string_view fracDigits = text.substr(fracBegin, fracEnd - fracBegin);
    long long scale = exponent - static_cast<long long>(fracDigits.size());
    while (!fracDigits.empty() && fracDigits.back() == '0') {
        fracDigits.remove_suffix(1);
        ++scale;
    }
    if (fracDigits.empty()) {
        while (!intDigits.empty() && intDigits.back() == '0') {
            intDigits.remove_suffix(1);
            ++scale;
        }
    }
    while (!intDigits.empty() && intDigits.front() == '0') intDigits.remove_prefix(1);
    if (intDigits.empty())
        while (!fracDigits.empty() && fracDigits.front() == '0') fracDigits.remove_prefix(1);

    const std::size_t digitCount = intDigits.size() + fracDigits.size();
    if (digitCount == 0) return negative ? -0.0L : 0.0L;

    if (digitCount <= 19 && scale >= -kMaxExactPow10 && scale <= kMaxExactPow10) {
        u64 m = 0;
        for (char c : intDigits) m = m * 10 + static_cast<u64>(c - '0');
        for (char c : fracDigits) m = m * 10 + static_cast<u64>(c - '0');
        // m and the power of ten are exact, so the one operation rounds correctly.
        Extended value = static_cast<Extended>(m);
        value = scale >= 0 ? value * kExactPow10[scale] : value / kExactPow10[-scale];
        return negative ? -value : value;
    }

    std::string normalized;
    normalized.reserve(digitCount + 24);
    if (negative) normalized += '-';
    normalized.append(intDigits);
    normalized.append(fracDigits);
    normalized += 'e';
    char expText[24];
    auto [end, ec] = std::to_chars(expText, expText + sizeof expText, scale);
    (void)ec;
    normalized.append(expText, end);
    const Extended value = ParseDecimalText(normalized.c_str());
    if (std::isinf(value)) Reject(text);
    return value;
}

namespace {

// floor(x * log10(2)) for the small exponents of the exact path.
constexpr int FloorLog10Pow2(int x) { return (x * 78913) >> 18; }

constexpr bool CheckFloorLog10Pow2() {
    // log10(2) to 19 digits, as the fraction 3010299956639811952 / 10^19.
    for (int x = -300; x <= 300; ++x) {
        const __int128 scaled = static_cast<__int128>(x) * 3010299956639811952LL;
        const __int128 big = static_cast<__int128>(kPow10[19]);
        __int128 floorValue = scaled / big;
        if (scaled % big != 0 && scaled < 0) --floorValue;
        if (FloorLog10Pow2(x) != floorValue) return false;
    }
    return true;
}
static_assert(CheckFloorLog10Pow2());

// The 18 significant digits of a finite positive value, rounded to nearest with ties to even:
// value ~ digits * 10^(k - 18) with 10^17 <= digits < 10^18.
struct Digits18 {
    u64 digits;
    int k;
};

Digits18 RoundTo18DigitsExact(u64 mantissa, int binaryExponent, int kEstimate) {
    // value = mantissa * 2^binaryExponent, binaryExponent < 0; s = 18 - kEstimate in 0..19.
    const int shift = -binaryExponent;
    const u128 scaled = static_cast<u128>(mantissa) * kPow10[18 - kEstimate];
    const u64 whole = static_cast<u64>(scaled >> shift);  // below 10^19
    const u128 remainder = scaled & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    Digits18 r;
    if (whole >= kPow10[18]) {
        r.k = kEstimate + 1;
        const u64 q = whole / 10, last = whole % 10;
        const bool up = last > 5 || (last == 5 && (remainder != 0 || (q & 1) != 0));
        r.digits = q + (up ? 1 : 0);
    } else {
        r.k = kEstimate;
        const bool up = remainder > half || (remainder == half && (whole & 1) != 0);
        r.digits = whole + (up ? 1 : 0);
    }
    if (r.digits == kPow10[18]) {
        r.digits = kPow10[17];
        ++r.k;
    }
    return r;
}

Digits18 RoundTo18DigitsByPrintf(Extended value) {
    // printf converts exactly and rounds to nearest. Only ASCII digits are read, so the locale's
    // decimal point, whatever it is, does not matter.
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", value);
    Digits18 r{0, 0};
    const char* p = text;
    while (*p != 'e' && *p != '\0') {
        if (IsDigit(*p)) r.digits = r.digits * 10 + static_cast<u64>(*p - '0');
        ++p;
    }
    int exponent = 0;
    if (*p == 'e') {
        ++p;
        if (*p == '+') ++p;
        std::from_chars(p, p + std::strlen(p), exponent);
    }
    r.k = exponent + 1;
    return r;
}

Digits18 RoundTo18Digits(Extended value) {
    // The x87 layout: 64-bit significand with explicit leading bit, then sign and exponent.
    u64 mantissa;
    std::uint16_t signExponent;
    static_assert(sizeof(u64) + sizeof(std::uint16_t) <= sizeof(Extended));
    std::memcpy(&mantissa, &value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const char*>(&value) + sizeof mantissa,
                sizeof signExponent);
    const int biased = signExponent & 0x7FFF;
    if (biased != 0 && (mantissa >> 63) != 0) {
        // value = mantissa * 2^e = f * 2^x with f in [0.5, 1).
        const int e = biased - 16383 - 63;
        const int x = e + 64;
        if (x >= -200 && x <= 200) {
            const int kEstimate = FloorLog10Pow2(x - 1) + 1;  // k is kEstimate or one more
            if (e < 0 && kEstimate >= -1 && kEstimate <= 18)
                return RoundTo18DigitsExact(mantissa, e, kEstimate);
        }
    }
    return RoundTo18DigitsByPrintf(value);
}

// "00" to "99", two digits at a time.
constexpr auto kDigitPairs = [] {
    std::array<std::array<char, 2>, 100> pairs{};
    for (int i = 0; i < 100; ++i)
        pairs[i] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    return pairs;
}();

// The 18 digits rounded to their first p (a half rounds up): by a constant divisor for each p,
// which the compiler turns into a multiplication.
template <int p>
u64 RoundedTo(u64 digits) {
    constexpr u64 unit = kPow10[18 - p];
    return digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
}
template <int... p>
u64 RoundedToDigits(u64 digits, int precision, std::integer_sequence<int, p...>) {
    using Rounding = u64 (*)(u64);
    static constexpr Rounding kRoundings[] = {RoundedTo<p + 1>...};
    return kRoundings[precision - 1](digits);
}
u64 RoundedToDigits(u64 digits, int precision) {
    return RoundedToDigits(digits, precision, std::make_integer_sequence<int, 17>{});
}

char* CopyText(char* out, const char* text) {
    while (*text != '\0') *out++ = *text++;
    return out;
}

}  // namespace

namespace {

// The general format of `kept`, the value's first p significant digits, whose first digit has
// the place 10^(k-1) (a carry to 10^p moves it up).
char* WriteDigits(char* out, u64 kept, int k, int p, bool negative, char decimalSeparator) {
    if (kept == kPow10[p]) {
        kept = kPow10[p - 1];
        ++k;
    }
    // Drop trailing zeros: `count` digits of `kept` remain.
    int count = p;
    while (count > 1 && kept % 10 == 0) {
        kept /= 10;
        --count;
    }
    char digits[18];
    int j = count;
    // Eight digits at a time, each eight as four pairs that do not wait on each other.
    for (; j >= 8; j -= 8, kept /= 100000000) {
        const auto eight = static_cast<std::uint32_t>(kept % 100000000);
        const std::uint32_t high = eight / 10000, low = eight % 10000;
        std::memcpy(&digits[j - 8], kDigitPairs[high / 100].data(), 2);
        std::memcpy(&digits[j - 6], kDigitPairs[high % 100].data(), 2);
        std::memcpy(&digits[j - 4], kDigitPairs[low / 100].data(), 2);
        std::memcpy(&digits[j - 2], kDigitPairs[low % 100].data(), 2);
    }
    for (; j >= 2; j -= 2, kept /= 100)
        std::memcpy(&digits[j - 2], kDigitPairs[kept % 100].data(), 2);
    if (j == 1) digits[0] = static_cast<char>('0' + kept);

    if (negative) *out++ = '-';
    if (k >= -3 && k <= p) {
        if (k > 0) {
            const int whole = std::min(k, count);
            std::memcpy(out, digits, whole);
            out += whole;
            for (int j = whole; j < k; ++j) *out++ = '0';
            if (count > k) {
                *out++ = decimalSeparator;
                std::memcpy(out, digits + k, count - k);
                out += count - k;
            }
        } else {
            *out++ = '0';
            *out++ = decimalSeparator;
            for (int j = k; j < 0; ++j) *out++ = '0';
            for (int j = 0; j < count; ++j) *out++ = digits[j];
        }
    } else {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = decimalSeparator;
            for (int j = 1; j < count; ++j) *out++ = digits[j];
        }
        *out++ = 'E';
        int exponent = k - 1;
        if (exponent < 0) {
            *out++ = '-';
            exponent = -exponent;
        }
        out = std::to_chars(out, out + 8, exponent).ptr;
    }
    return out;
}

}  // namespace

char* FloatToChars(char* out, Extended value, int precision, char decimalSeparator) {
    if (std::isnan(value)) return CopyText(out, std::signbit(value) ? "-NAN" : "NAN");
    if (std::isinf(value)) return CopyText(out, value < 0 ? "-INF" : "INF");
    if (value == 0) return CopyText(out, "0");

    const int p = std::clamp(precision, 1, 18);
    const bool negative = value < 0;
    const Digits18 rounded = RoundTo18Digits(negative ? -value : value);
    // Round the 18 digits to p on the digit after the p-th (a half rounds up).
    const u64 kept = p < 18 ? RoundedToDigits(rounded.digits, p) : rounded.digits;
    return WriteDigits(out, kept, rounded.k, p, negative, decimalSeparator);
}

namespace {

// 10^(n - 20) for n = 0..40, the negative powers within half a unit in the last place.
constexpr auto kScales = [] {
    std::array<double, 41> t{};
    long double p = 1;
    for (int n = 0; n <= 20; ++n, p *= 10) {
        t[20 + n] = static_cast<double>(p);
        t[20 - n] = static_cast<double>(1 / p);
    }
    return t;
}();

}  // namespace

char* SettledFloatToChars(char* out, double estimate, double bound, int precision,
                          char decimalSeparator) {
    // Beyond 15 digits the room below is a unit of the last digit or more: never settled.
    const int p = std::clamp(precision, 1, 18);
    if (p > 15) return nullptr;
    const double magnitude = std::fabs(estimate);
    // The room of 1e-15 of the value covers the first rounding to 18 digits (5e-17 of it) and
    // the roundings of the 64-bit arithmetic below (under 4e-16 of it).
    const double reach = bound + magnitude * 1e-15;
    const double lo = magnitude - reach, hi = magnitude + reach;
    // Both ends in one decade [10^(k-1), 10^k), clear of its ends, so that every value between
    // them has the same exponent and the same last digit's place.
    // k is the least from -2 up with lo below 10^k, or 16: guessed from lo's binary exponent,
    // then moved to it.
    int k = -2;  // 10^(k-1) = 1e-3
    if (lo > 0) {
        std::uint64_t bits;
        std::memcpy(&bits, &lo, sizeof bits);
        const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
        k = std::clamp(FloorLog10Pow2(binaryExponent) + 1, -2, 16);
        while (k > -2 && lo < kScales[19 + k]) --k;
    }
    while (k < 16 && !(lo < kScales[20 + k])) ++k;
    if (k > 15) return nullptr;
    constexpr double kDecadeRoom = 1e-14;
    if (!(lo >= kScales[19 + k] * (1 + kDecadeRoom) && hi <= kScales[20 + k] * (1 - kDecadeRoom)))
        return nullptr;
    // In units of the last written digit (below 10^15, so whole numbers are exact) the rounding
    // edges lie at the halves: with none between the ends, every value between them keeps the
    // same p digits.
    const double scale = kScales[20 + p - k];
    const u64 kept = static_cast<u64>(lo * scale + 0.5);
    if (kept != static_cast<u64>(hi * scale + 0.5)) return nullptr;
    return WriteDigits(out, kept, k, p, estimate < 0, decimalSeparator);
}

std::string FloatToStrF(Extended value, int precision, char decimalSeparator) {
    char text[kMaxFloatTextLength];
    char* end = FloatToChars(text, value, precision, decimalSeparator);
    return std::string(text, end);
}

std::string FloatToStr(Extended value, char decimalSeparator) {
    return FloatToStrF(value, 15, decimalSeparator);
}

std::string IntToStr(long long value) {
    char text[24];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return std::string(text, end);
}

}  // namespace kestrome
