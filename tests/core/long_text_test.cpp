// A bad text is quoted whole up to 60 characters; a longer one by its first 60 characters, "…"
// and its length, so that a token of megabytes gives a short message.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/errors.h"
#include "text/number_text.h"

namespace kestrome {
namespace {

// One bad text with the exact message it must raise. The name becomes the suffix of the generated
// test, so gtest needs it unique in the list and made of letters, digits and underscores only.
struct LongTextCase {
    const char* name;
    std::string text;
    std::string message;
};
// gtest prints a failing parameter through this; the name alone keeps the two-megabyte text out of
// the log.
void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

const std::string kDegree = "\xC2\xB0";        // two bytes, one character
const std::string kEllipsis = "\xE2\x80\xA6";  // …

class LongBadText : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(LongBadText, IsQuotedByItsStartAndLength) {
    const LongTextCase& c = GetParam();
    try {
        StrToFloat(c.text, '.');
        FAIL() << "accepted";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.what(), c.message);
    }
}

// The limit counts characters, not bytes: 60 degree signs are 120 bytes and still quoted whole. In
// CutBetweenCharacters the first 60 characters are "1" and 59 degree signs, 119 bytes; a cut at
// byte 60 would split the 30th sign. The last case has 2 << 20 = 2097152 nines and a "z", hence
// 2097153.
INSTANTIATE_TEST_SUITE_P(
    Text, LongBadText,
    ::testing::Values(
        LongTextCase{"Short", "abc", "'abc' is not a valid floating point value"},
        LongTextCase{"SixtyCharacters", Repeat("x", 60),
                     "'" + Repeat("x", 60) + "' is not a valid floating point value"},
        LongTextCase{"SixtyOneCharacters", Repeat("7", 60) + "x",
                     "'" + Repeat("7", 60) + kEllipsis +
                         "' (61 characters) is not a valid floating point value"},
        LongTextCase{"SixtyTwoByteCharacters", Repeat(kDegree, 60),
                     "'" + Repeat(kDegree, 60) + "' is not a valid floating point value"},
        LongTextCase{"CutBetweenCharacters", "1" + Repeat(kDegree, 70),
                     "'1" + Repeat(kDegree, 59) + kEllipsis +
                         "' (71 characters) is not a valid floating point value"},
        LongTextCase{"TwoMegabytes", std::string(2 << 20, '9') + "z",
                     "'" + Repeat("9", 60) + kEllipsis +
                         "' (2097153 characters) is not a valid floating point value"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrome
