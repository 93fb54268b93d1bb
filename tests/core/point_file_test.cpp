// Point files: line ends, comma-text items, and one row of two values per line.
#include "text/point_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/point_lines.h"

namespace kestrome {

void PrintTo(const PointRow& r, std::ostream* os) {
    *os << "{\"" << r.First << "\", \"" << r.Second << "\"}";
}

namespace {

using Strings = std::vector<std::string>;

// Test texts may hold NUL bytes, so they are built with their full length.
template <std::size_t N>
std::string Text(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

struct SplitCase {
    std::string text;
    Strings expected;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << '"';
    for (char ch : c.text) {
        if (static_cast<unsigned char>(ch) < 32)
            *os << "\\x" << std::hex << int(static_cast<unsigned char>(ch)) << std::dec;
        else
            *os << ch;
    }
    *os << '"';
}

class SplitLinesCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesCases, LinesEndAtCrLfOrCrLfAndTheTextAtNul) {
    EXPECT_EQ(SplitLines(GetParam().text), GetParam().expected);
}

// The compact form finds the same lines, by index and by walking from any line.
TEST_P(SplitLinesCases, CompactLinesAreTheSame) {
    const PointLines lines(ReadPointText(GetParam().text).Text);
    const Strings& expected = GetParam().expected;
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines.Line(i), expected[i]);
    for (std::size_t begin = 0; begin <= expected.size(); ++begin) {
        Strings walked;
        lines.ForEachLine(begin, expected.size(),
                          [&](std::string_view line) { walked.emplace_back(line); });
        EXPECT_EQ(walked, Strings(expected.begin() + static_cast<long>(begin), expected.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, SplitLinesCases,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"121,23", {"121,23"}},
                      SplitCase{"121,23\r\n", {"121,23"}},
                      SplitCase{"121,23\r\n122,24\r\n", {"121,23", "122,24"}},
                      SplitCase{"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      // LF then CR is two line ends; CR LF is one.
                      SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"a\r\n\r\n", {"a", ""}},
                      SplitCase{"\n", {""}}, SplitCase{"\r\r", {"", ""}},
                      SplitCase{"\n\nz", {"", "", "z"}}, SplitCase{Text("a\nb\0c\nd"), {"a", "b"}},
                      SplitCase{Text("\0a"), {}}, SplitCase{Text("a\n\0"), {"a"}},
                      // Other control characters stay in the line.
                      SplitCase{"a\tb\x0c", {"a\tb\x0c"}}));

class SplitItemsCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitItemsCases, CommaTextItemsOfOneLine) {
    EXPECT_EQ(SplitItems(GetParam().text), GetParam().expected);
    Strings reused = {"left", "over", "items"};
    SplitItems(GetParam().text, reused);
    EXPECT_EQ(reused, GetParam().expected);
    // The allocation-free split gives the same leading items, as many as asked for.
    for (size_t most : {size_t{1}, size_t{2}, size_t{8}}) {
        std::string_view views[8];
        std::string storage = "left over";
        const size_t count = SplitItemViews(GetParam().text, views, most, storage);
        const Strings& expected = GetParam().expected;
        ASSERT_EQ(count, std::min(most, expected.size()));
        EXPECT_EQ(Strings(views, views + count),
                  Strings(expected.begin(), expected.begin() + count));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ItemRules, SplitItemsCases,
    ::testing::Values(
        // Commas, blanks and both together separate.
        SplitCase{"121,23", {"121", "23"}}, SplitCase{"121 23", {"121", "23"}},
        SplitCase{"121\t23", {"121", "23"}}, SplitCase{"121 , 23", {"121", "23"}},
        SplitCase{"  121 \t,\t 23  ", {"121", "23"}}, SplitCase{"121   23", {"121", "23"}},
        SplitCase{"121\x01\x1f 23", {"121", "23"}}, SplitCase{"121 23 5", {"121", "23", "5"}},
        // Bytes above 127 are not blanks (a UTF-8 no-break space stays in the item).
        SplitCase{"121\xC2\xA0"
                  "23",
                  {"121\xC2\xA0"
                   "23"}},
        // Empty items: between two commas and before a leading comma, not after a final one.
        SplitCase{"121,,23", {"121", "", "23"}}, SplitCase{"121, ,23", {"121", "", "23"}},
        SplitCase{",23", {"", "23"}}, SplitCase{"121,", {"121"}}, SplitCase{"121 , ", {"121"}},
        SplitCase{"", {}}, SplitCase{" \t ", {}}, SplitCase{",", {""}},
        // Quoted items.
        SplitCase{"\"121\",\"23\"", {"121", "23"}},
        SplitCase{"\"121,5\" \"23,5\"", {"121,5", "23,5"}},
        SplitCase{"\"a \"\"b\"\" c\",d", {"a \"b\" c", "d"}}, SplitCase{"\"\",5", {"", "5"}},
        SplitCase{"\"\"\"\"", {"\""}}, SplitCase{"\"12\"34", {"12", "34"}},
        SplitCase{"ab\"c d", {"ab\"c", "d"}},
        // An opening quote without a closing one takes the rest of the line.
        SplitCase{"\"121, 23", {"121, 23"}}, SplitCase{"5 \"12\"\"3 ", {"5", "12\"3 "}},
        SplitCase{"\"", {""}},
        // A NUL ends the line.
        SplitCase{Text("121\0,23"), {"121"}}));

struct FileCase {
    std::string name;
    std::string text;
    std::vector<PointRow> expected;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class SplitPointFileCases : public ::testing::TestWithParam<FileCase> {};

TEST_P(SplitPointFileCases, OneRowPerLine) {
    EXPECT_EQ(SplitPointFile(GetParam().text), GetParam().expected);
}

const std::vector<PointRow> kTwoPoints = {{"121", "23"}, {"122", "24"}};

INSTANTIATE_TEST_SUITE_P(
    Files, SplitPointFileCases,
    ::testing::Values(
        // Every line holds two values: the same rows whatever the separators and line ends.
        FileCase{"Commas", "121,23\r\n122,24\r\n", kTwoPoints},
        FileCase{"NoFinalLineEnd", "121,23\r\n122,24", kTwoPoints},
        FileCase{"Blanks", "121 23\n122   24\n", kTwoPoints},
        FileCase{"Tabs", "121\t23\r122\t24\r", kTwoPoints},
        FileCase{"SpacedCommas", "121 , 23\r\n 122 ,24 \r\n", kTwoPoints},
        FileCase{"Quoted", "\"121\",\"23\"\r\n\"122\",\"24\"\r\n", kTwoPoints},
        FileCase{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "121,23\r\n122,24\r\n",
                 kTwoPoints},
        FileCase{
            "DecimalCommasQuoted", "\"249158,64\",\"2544489,37\"\n", {{"249158,64", "2544489,37"}}},
        FileCase{"NotNumbers", "abc def\n", {{"abc", "def"}}}, FileCase{"Empty", "", {}},
        // Lines with other counts of values keep every later line in its own row.
        FileCase{"EmptyItemInTheMiddle", "121,,23\n122,24\n", {{"121", ""}, {"122", "24"}}},
        FileCase{"BlankLine", "121,23\n\n122,24\n", {{"121", "23"}, {"", ""}, {"122", "24"}}},
        FileCase{
            "BlanksOnlyLine", "121,23\n \t \n122,24\n", {{"121", "23"}, {"", ""}, {"122", "24"}}},
        FileCase{"TwoFinalLineEnds",
                 "121,23\r\n122,24\r\n\r\n",
                 {{"121", "23"}, {"122", "24"}, {"", ""}}},
        FileCase{"ThreeValues", "121 23 5\n122 24\n", kTwoPoints},
        FileCase{"OneValue", "121\n122 24\n", {{"121", ""}, {"122", "24"}}},
        FileCase{"EmptyFirstValue", ",23\n122,24\n", {{"", "23"}, {"122", "24"}}},
        FileCase{"UnclosedQuote", "\"121,23\n122,24\n", {{"121,23", ""}, {"122", "24"}}},
        FileCase{"NulEndsTheText",
                 Text("121,23\n\0"
                      "122,24\n"),
                 {{"121", "23"}}}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// Random lines of the characters that matter to splitting: the first two items agree.
TEST(FirstTwoItems, AgreeWithSplitItemsOnRandomLines) {
    const std::string alphabet = std::string("a1,, \t\"\"\"\x01\x1f!\x80") + '\0';
    std::mt19937 random(8);
    std::string storage;
    for (int n = 0; n < 50000; ++n) {
        std::string line(random() % 14, ' ');
        for (char& c : line) c = alphabet[random() % alphabet.size()];
        Strings expected = SplitItems(line);
        expected.resize(2);
        const TwoValues values = FirstTwoItems(line, storage);
        ASSERT_EQ((Strings{std::string(values.First), std::string(values.Second)}), expected)
            << "line: " << line;
    }
}

// The word-at-a-time line end search against the plain scan: line ends at every offset within
// and across words, near bytes that differ from CR or LF in one bit or in the high bit.
TEST(FindLineEnd, AgreesWithAPlainScan) {
    const std::string alphabet = std::string("a\x8a\x8d\x0b\x0c\x09\x0e\xff") + '\0';
    std::mt19937 random(9);
    for (int n = 0; n < 50000; ++n) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        if (!text.empty() && random() % 4 != 0) text[random() % text.size()] = "\r\n"[random() % 2];
        const size_t start = text.empty() ? 0 : random() % (text.size() + 1);
        size_t expected = start;
        while (expected < text.size() && text[expected] != '\r' && text[expected] != '\n')
            ++expected;
        ASSERT_EQ(FindLineEnd(text, start), expected) << "start " << start << " in " << text;
    }
}

// More lines than one step of the sparse index, with every kind of line end.
TEST(PointLines, ManyLines) {
    std::string text;
    Strings expected;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (int i = 0; i < 1000; ++i) {
        expected.push_back(i % 7 == 0 ? std::string()
                                      : std::to_string(i) + " " + std::to_string(-i));
        // An empty line ended by LF right after a CR would join that CR's line end.
        text += expected.back() + (expected.back().empty() ? "\r\n" : ends[i % 3]);
    }
    const PointLines lines(text);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i : {0, 1, 63, 64, 65, 127, 128, 500, 999})
        EXPECT_EQ(lines.Line(i), expected[i]);
    Strings walked;
    lines.ForEachLine(60, 200, [&](std::string_view line) { walked.emplace_back(line); });
    EXPECT_EQ(walked, Strings(expected.begin() + 60, expected.begin() + 200));
}

}  // namespace
}  // namespace kestrome
