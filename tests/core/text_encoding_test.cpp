// UTF-16 point files decoded to UTF-8, and the NUL that ends a text without losing anything.
#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrome {
namespace {

using namespace std::string_literals;

// Runs whole files through the UTF-16 decoding twice, as one block with TextOfFile and then byte
// by byte through a Utf16Decoder, and expects the same UTF-8 both ways. A second table puts NULs
// into texts and checks whether anything is cut off after the first one and which line it lies on.
// Both tables feed value-parameterized tests that take their names from the rows. Texts that hold
// a NUL need the s suffix: a plain literal turned into a std::string would end at the first NUL.
struct Utf16Case {
    const char* name;
    std::string bytes;  // the whole file
    std::string text;   // its UTF-8 text
};
// GoogleTest finds this overload by argument-dependent lookup, so a failing case prints its name
// and not its raw bytes.
void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }

class Utf16Files : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Files, AreReadAsUtf8) {
    const Utf16Case& c = GetParam();
    EXPECT_EQ(TextOfFile(c.bytes), c.text);
    // Fed a byte at a time, the decoder completes units and pairs split between blocks.
    if (FileEncoding(c.bytes) == TextEncoding::Utf8) return;
    Utf16Decoder decoder(FileEncoding(c.bytes));
    std::string text;
    // The mark is cut off first, as it gives the byte order and is no text. For MarkOnly nothing
    // is left, so the loop doesn't run and the result has to stay empty.
    for (char byte : c.bytes.substr(kUtf16MarkLength)) decoder.Decode(std::string(1, byte), text);
    // A high surrogate or half a unit is known to be incomplete only once the input ends, so the
    // U+FFFD of HighSurrogateAtTheEnd and OddByteAtTheEnd appears here.
    decoder.Finish(text);
    EXPECT_EQ(text, c.text);
}

// SurrogatePair is D83D DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in UTF-8.
// Literals are split where a digit follows a hex escape, which would otherwise swallow it: \xFE1
// is one escape.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf16Files,
    ::testing::Values(Utf16Case{"LittleEndian",
                                "\xFF\xFE"
                                "1\0002\0 \0003\0\r\0\n\0"s,
                                "12 3\r\n"},
                      Utf16Case{"BigEndian", "\xFE\xFF\0001\0,\0002\0\n"s, "1,2\n"},
                      Utf16Case{"MarkOnly", "\xFF\xFE", ""},
                      Utf16Case{"NonAscii", "\xFF\xFE\xB0\x00\x2C\x4E\xAC\x20"s,
                                "\xC2\xB0\xE4\xB8\xAC\xE2\x82\xAC"},
                      Utf16Case{"SurrogatePair", "\xFE\xFF\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80"},
                      Utf16Case{"LoneHighSurrogate",
                                "\xFF\xFE\x3D\xD8"
                                "1\0"s,
                                "\xEF\xBF\xBD"
                                "1"},
                      Utf16Case{"LoneLowSurrogate",
                                "\xFF\xFE\x00\xDE"
                                "1\0"s,
                                "\xEF\xBF\xBD"
                                "1"},
                      Utf16Case{"HighSurrogateAtTheEnd",
                                "\xFF\xFE"
                                "1\0\x3D\xD8"s,
                                "1\xEF\xBF\xBD"},
                      Utf16Case{"OddByteAtTheEnd",
                                "\xFF\xFE"
                                "1\0"
                                "2"s,
                                "1\xEF\xBF\xBD"},
                      Utf16Case{"NulKeptForTheSplitting",
                                "\xFF\xFE"
                                "1\0\0\0"
                                "2\0"s,
                                "1\0"
                                "2"s},
                      // Without a UTF-16 mark the bytes are the text, a UTF-8 mark included.
                      Utf16Case{"Utf8",
                                "\xEF\xBB\xBF"
                                "121 23\n",
                                "\xEF\xBB\xBF"
                                "121 23\n"},
                      Utf16Case{"Utf16WithoutMark", "1\0002\0"s, "1\0002\0"s},
                      Utf16Case{"OneByte", "\xFF", "\xFF"}),
    [](const auto& info) { return std::string(info.param.name); });

struct NulCase {
    const char* name;
    std::string text;
    bool textAfter;    // something besides line ends and NULs follows the first NUL
    std::size_t line;  // the line the first NUL lies on
};
void PrintTo(const NulCase& c, std::ostream* os) { *os << c.name; }

class NulInText : public ::testing::TestWithParam<NulCase> {};

TEST_P(NulInText, IsReportedOnlyWhenItCutsTextOff) {
    const NulCase& c = GetParam();
    const std::size_t nul = c.text.find('\0');
    // Stops here because npos + 1 wraps to 0, and the whole text would then pass as the part after
    // the NUL.
    ASSERT_NE(nul, std::string::npos);
    EXPECT_EQ(HasTextAfterNul(std::string_view(c.text).substr(nul + 1)), c.textAfter);
    EXPECT_EQ(LineAt(c.text.substr(0, nul), nul), c.line);
}

// The split in LineAfter matters: \0 followed by 121 would be read as \012, a line feed, and then
// a 1.
INSTANTIATE_TEST_SUITE_P(Text, NulInText,
                         ::testing::Values(NulCase{"AtTheEnd", "121 23\n\0"s, false, 2},
                                           NulCase{"LineEndsAfter", "121 23\0\r\n\n"s, false, 1},
                                           NulCase{"PaddingAfter", "121 23\n\0\0\0\0"s, false, 2},
                                           NulCase{"LineAfter",
                                                   "121 23\n\0"
                                                   "121 24\n"s,
                                                   true, 2},
                                           NulCase{"InsideALine", "1\n2\r\n3\r4 \0 5"s, true, 4},
                                           NulCase{"OneByteAfter", "\0x"s, true, 1},
                                           NulCase{"AfterCr", "1\r\0x"s, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrome
