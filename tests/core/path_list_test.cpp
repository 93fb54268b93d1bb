// Putting a folder on a PATH-style list and taking it off again changes that one entry only:
// every other entry, empty ones, separators and unexpanded variables stay, at any length.
#include "text/path_list.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrome {
namespace {

// The plain spelling of the folder, without quotes or a closing backslash. It is what gets added;
// the cases below spell it in other ways too.
constexpr wchar_t kBin[] = L"C:\\Program Files\\Kestrome\\bin";

// One list with what adding and removing the folder must give. nullptr and L"" differ: the first
// means that no new list is returned, the second that the new list is empty.
struct PathEditCase {
    const char* name;
    const wchar_t* before;
    const wchar_t* afterAdding;    // nullptr: already there, left alone
    const wchar_t* afterRemoving;  // nullptr: not there, left alone
};
void PrintTo(const PathEditCase& c, std::ostream* os) { *os << c.name; }

class PathListEdit : public ::testing::TestWithParam<PathEditCase> {};

TEST_P(PathListEdit, ChangesOurEntryAlone) {
    const PathEditCase& c = GetParam();
    // The result converts to false when the list already holds the folder and nothing has to be
    // written back.
    const auto added = PathListWith(c.before, kBin);
    if (c.afterAdding) {
        ASSERT_TRUE(added);
        EXPECT_EQ(*added, c.afterAdding);
        // What was added comes off again, back to the list as it was.
        const auto restored = PathListWithout(*added, kBin);
        // ASSERT, not EXPECT, because the next line dereferences the result.
        ASSERT_TRUE(restored);
        EXPECT_EQ(*restored, c.before);
    } else {
        EXPECT_FALSE(added);
    }
    // Starts from the original list, not from the extended one, so removal is also tried where the
    // folder was never added.
    const auto removed = PathListWithout(c.before, kBin);
    if (c.afterRemoving) {
        ASSERT_TRUE(removed);
        EXPECT_EQ(*removed, c.afterRemoving);
    } else {
        EXPECT_FALSE(removed);
    }
}

// An entry is ours whatever its case, slashes, quotes or closing backslash, but only as a whole:
// bin2 and the parent folder are others. All matches go, as OursTwice shows. A closing separator
// counts as an empty last entry, so "C:\Tools;" gains a second separator, and removal can then
// restore the list exactly. Taking ours out of A;;ours;;B leaves both empty entries, which gives
// A;;;B. An empty list has no entries, so nothing is put before the folder.
INSTANTIATE_TEST_SUITE_P(
    Lists, PathListEdit,
    ::testing::Values(
        PathEditCase{"Empty", L"", kBin, nullptr},
        PathEditCase{"Others", L"%SystemRoot%\\system32;C:\\Tools",
                     L"%SystemRoot%\\system32;C:\\Tools;C:\\Program Files\\Kestrome\\bin", nullptr},
        PathEditCase{"EndsWithSeparator", L"C:\\Tools;",
                     L"C:\\Tools;;C:\\Program Files\\Kestrome\\bin", nullptr},
        PathEditCase{"EmptyEntriesKept", L"C:\\A;;C:\\B",
                     L"C:\\A;;C:\\B;C:\\Program Files\\Kestrome\\bin", nullptr},
        PathEditCase{"OursAlone", L"C:\\Program Files\\Kestrome\\bin", nullptr, L""},
        PathEditCase{"OursFirst", L"C:\\Program Files\\Kestrome\\bin;C:\\Tools", nullptr,
                     L"C:\\Tools"},
        PathEditCase{"OursBetweenEmptyEntries", L"C:\\A;;C:\\Program Files\\Kestrome\\bin;;C:\\B",
                     nullptr, L"C:\\A;;;C:\\B"},
        PathEditCase{"OursLastWithSeparator", L"C:\\A;C:\\Program Files\\Kestrome\\bin;", nullptr,
                     L"C:\\A;"},
        PathEditCase{"OursInOtherCaseWithBackslash", L"C:\\A;c:\\program files\\kestrome\\BIN\\",
                     nullptr, L"C:\\A"},
        PathEditCase{"OursQuotedWithSlashes", L"\"C:/Program Files/Kestrome/bin\";C:\\A", nullptr,
                     L"C:\\A"},
        PathEditCase{"OursTwice",
                     L"C:\\Program Files\\Kestrome\\bin;C:\\A;C:\\Program Files\\Kestrome\\bin",
                     nullptr, L"C:\\A"},
        PathEditCase{"LongerAndShorterNamesAreOthers",
                     L"C:\\Program Files\\Kestrome\\bin2;C:\\Program Files\\Kestrome",
                     L"C:\\Program Files\\Kestrome\\bin2;C:\\Program Files\\Kestrome;"
                     L"C:\\Program Files\\Kestrome\\bin",
                     nullptr},
        PathEditCase{"NonLatinNamesKept", L"C:\\測量\\工具",
                     L"C:\\測量\\工具;C:\\Program Files\\Kestrome\\bin", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A workstation's PATH far beyond any fixed-size string: nothing is cut on the way.
TEST(PathListEditLong, KeepsEveryCharacterOfALongList) {
    std::wstring before = L"%SystemRoot%\\system32";
    // Numbered entries, all different, until the list has at least 32000 characters; a lost or
    // swapped entry would show in the comparison.
    for (int i = 0; before.size() < 32000; ++i)
        before += L";C:\\Program Files\\Vendor " + std::to_wstring(i) + L"\\bin";
    const auto added = PathListWith(before, kBin);
    ASSERT_TRUE(added);
    // The whole text is compared, including the variable at the start, which must stay unexpanded.
    EXPECT_EQ(*added, before + L";" + kBin);
    const auto removed = PathListWithout(*added, kBin);
    ASSERT_TRUE(removed);
    // Removing the folder must also take away the separator added with it, or the list would grow
    // with every round.
    EXPECT_EQ(*removed, before);
}

}  // namespace
}  // namespace kestrome
