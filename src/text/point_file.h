#pragma once
// Splitting a point file into lines, items and rows.
#include <string>
#include <string_view>
#include <vector>

namespace kestrome {

// Lines end at CR, LF or CR LF; a line end at the very end starts no further line; a NUL
// ends the text.
std::vector<std::string> SplitLines(std::string_view text);

// The end of the line starting at `start`: the index of the first CR or LF from there, or the
// text's size.
size_t FindLineEnd(std::string_view text, size_t start);

// Whether `text` holds the byte `c`. A plain loop, for the short items and lines read per
// point: MinGW's C library (msvcrt) looks a byte at a time behind a call, which cost Windows
// about a tenth of a conversion's time, and for a few bytes no library call pays.
inline bool HoldsByte(std::string_view text, char c) {
    for (const char b : text)
        if (b == c) return true;
    return false;
}

// Comma-text items of one line: blanks are codes 1-32; commas and blanks separate items; a
// comma with blanks around it is one separator; double-quoted items may hold commas and
// blanks, with "" standing for one quote. An opening quote without a closing one takes the
// rest of the line. A NUL ends the line.
std::vector<std::string> SplitItems(std::string_view line);
// The same into `items`, which is cleared first; for callers splitting many lines.
void SplitItems(std::string_view line, std::vector<std::string>& items);
// The first items of the same split, without allocating for a line without quotes: stores at
// most `maxItems` items in `items` and returns how many it stored. An item is a view of
// `line`, or, when quoted, of `storage` (which holds the unquoted texts; used only then).
size_t SplitItemViews(std::string_view line, std::string_view* items, size_t maxItems,
                      std::string& storage);

// One row per line: the first and second item of that line, empty where the line has fewer.
// Items after the second are ignored. The text is read as ReadPointText reads it (UTF-16 by
// its byte order mark, a UTF-8 mark skipped).
struct PointRow {
    std::string First;
    std::string Second;
    bool operator==(const PointRow&) const = default;
};
std::vector<PointRow> SplitPointFile(std::string_view text);

}  // namespace kestrome
