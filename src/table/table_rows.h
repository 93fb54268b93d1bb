#pragma once
// Table mode: the rows of a delimited point file converted in place (or with the results as
// new fields), every other byte of the row kept, failed rows written unchanged.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geodesy/errors.h"
#include "table/encoding.h"
#include "table/point_checks.h"
#include "table/point_codec.h"

namespace kestrome {

// A row that could not be converted.
struct RowError {
    size_t Line;  // physical line, counted from 1
    std::string Message;
    bool Warning = false;  // a note about a row that was converted
    MessageParts Parts = {};  // what Message says, for a front end that words it itself
    size_t Column = 0;        // the field (from 1) it is about; 0: the row as a whole
};

// What is written for a row that could not be converted: the row as it was, the row with its
// coordinate fields emptied, or nothing (the row is still reported).
enum class FailedRows { Keep, Blank, Drop };

// Where a file's coordinates are.
struct TableLayout {
    char Delimiter = ',';          // ',', ';', '\t' or kBlankRuns
    size_t First = 0, Second = 1;  // field positions from 0, in the order of the file
    std::optional<size_t> Height;
    std::optional<size_t> Zone;     // each row's TM2 zone, 119 or 121 (a zone column)
    bool Append = false;            // results as new fields at the end instead of in place
    bool AppendZone = false;        // with Append: the central meridian used, as one more field
    std::string ZoneName = "Zone";  // that field's name in the header
    FailedRows Failed = FailedRows::Keep;
};

// What a chunk of rows gives.
struct ConvertedRows {
    std::string Text;
    std::vector<RowError> Errors;
    size_t Lines = 0;  // physical lines
    FileChecks Checks;
    // Asked for by the caller: each converted row's longitude and latitude in the target's
    // datum, in pairs, as floats (enough to draw them).
    bool KeepPlaces = false;
    std::vector<float> Places;
};

class TableRows {
  public:
    // `working`: the encoding of the text given (UTF-8 or Big5); `output`: what is written;
    // `source`: that of the file, when it was decoded to the working text (UTF-16, whose
    // decoder keeps a unit that is not valid in a form UTF-8 does not allow: such a line is a
    // failed row, written back as its own bytes).
    TableRows(const PointCodec& codec, const TableLayout& layout, Charset working, Charset output,
              Charset source);

    // Converts whole records. With `headerFirst`, the first record that is not blank is the
    // header row. A byte order mark at the start of the text is kept (not in Big5 output) and
    // not read.
    void Convert(std::string_view text, bool headerFirst, ConvertedRows& rows) const;

  private:
    struct Scratch;
    struct RowParts;
    void ConvertRow(std::string_view record, size_t line, Scratch& s, ConvertedRows& rows) const;
    std::string ReadValues(std::string_view record, RowParts& r) const;
    bool ConvertGroup(std::string_view text, size_t& pos, size_t& line, Scratch& s,
                      ConvertedRows& rows, size_t& aloneUntil) const;
    void FinishRow(std::string_view record, size_t line, const RowParts& row,
                   const ConvertedPoint& point, std::string& out, ConvertedRows& rows) const;
    void WriteHeader(std::string_view record, std::string& out) const;
    void CheckHeader(std::string_view record, size_t line, Scratch& s, ConvertedRows& rows) const;
    // Appends a record, in the output encoding, to `rows`' text; `line`: its first line.
    void Emit(const std::string& record, size_t line, Scratch& s, ConvertedRows& rows) const;
    void EmitWithoutUnheld(std::string_view record, size_t line, Scratch& s,
                           ConvertedRows& rows) const;
    void WriteFailed(std::string_view record, Scratch& s) const;

    const PointCodec& codec_;
    TableLayout layout_;
    Charset working_, output_, source_;
};

// Chooses the delimiter from the first 64 non-blank records of a text, each split as that
// delimiter would split it (quotes respected): the one under which most records have the same
// number of fields, two or more; on a tie the one giving more fields, then the first of tab,
// semicolon, comma and runs of blanks. Runs of blanks when none gives two fields.
char DetectDelimiter(std::string_view text);

// The fields (values) of the first non-blank record of a text, in the working encoding
// converted to UTF-8; empty when there is none.
std::vector<std::string> FirstRecordValues(std::string_view text, char delimiter, Charset working);

// Whether a field of a first row names a column rather than holding a coordinate: it holds a
// letter or a non-ASCII character (Chinese names) and does not start as a number does, with a
// digit or a decimal point after an optional sign (or, where angles are read, after a
// hemisphere letter). So "302468.11O" is a number with a typo, not a name.
bool ReadsAsName(std::string_view value, bool angles);

// Whether a first row is a header: every one of its coordinate fields reads as a name.
bool IsHeaderRow(std::span<const std::string_view> coordinates, bool angles);

// Whether a text is the name of a field as a header holds it: compared after trimming blanks,
// quotes and a byte order mark, letter case ignored unless `ignoreCase` is false.
bool SameColumnName(std::string_view header, std::string_view name, bool ignoreCase = true);

}  // namespace kestrome
