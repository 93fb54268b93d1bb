#pragma once
// The first rows of a table as table mode would read them, for showing before a run: its
// encoding, delimiter and header found by the same rules, its fields decoded to UTF-8, and the
// columns that look like coordinates.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/encoding.h"

namespace kestrome {

// What the reader may fix instead of having it detected.
struct PreviewChoices {
    std::optional<char> Delimiter;  // ',', ';', '\t' or kBlankRuns
    std::optional<bool> Header;
    std::optional<Charset> Encoding;  // Utf8 or Big5; a UTF-16 file is always read as such
    bool Angles = false;              // longitude/latitude are read (a header test's rule)
};

struct TablePreview {
    Charset Encoding = Charset::Utf8;  // of the file (Utf16Le/Be by its byte order mark)
    Charset DetectedEncoding = Charset::Utf8;
    char Delimiter = ',';
    char DetectedDelimiter = ',';
    bool Header = false;
    bool DetectedHeader = false;
    std::vector<std::vector<std::string>> Rows;  // the header first when there is one; UTF-8
    std::vector<bool> Undecodable;               // per row: not valid in the encoding
    size_t First = 0, Second = 1;  // the coordinate columns: the first two that hold numbers
    size_t Columns = 0;            // the most fields of a row
};

// The block table mode reads first and detects everything from.
inline constexpr size_t kPreviewBlock = 64 * 1024;

// Reads `head`, the start of a file (`whole` when it is the entire file), up to `maxRows` rows.
TablePreview PreviewTable(std::string_view head, bool whole, const PreviewChoices& choices,
                          size_t maxRows);

}  // namespace kestrome
