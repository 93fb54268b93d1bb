#pragma once
// Records and fields of a delimited point file (CSV as RFC 4180 has it, also with ';', tab or
// runs of blanks between fields), located as byte ranges so that a row can be written back
// with every byte it had except the fields replaced.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrome {

// The delimiter character; kBlankRuns: fields are separated by runs of spaces and tabs.
inline constexpr char kBlankRuns = ' ';

struct FieldSpan {
    size_t Begin = 0, End = 0;  // the field's bytes within the record, quotes and blanks included
};

// Where the record that starts at `pos` ends: the index of the line end that ends it (CR or
// LF outside a quoted field) or text.size() when no line end follows. A quote opens a quoted
// field only at the start of a field (after blanks); inside, "" is a quote and the delimiter
// and line ends are text. `unclosed` is set when a quoted field runs to the end of `text`.
size_t RecordEnd(std::string_view text, size_t pos, char delimiter, bool& unclosed);

// The length of the line end at text[pos] (1 for CR or LF, 2 for CR LF, 0 for none).
size_t LineEndLength(std::string_view text, size_t pos);

// The number of physical lines a record's text spans beyond its first (its inner line ends).
size_t InnerLineEnds(std::string_view record);

// The fields of one record (without its line end). With kBlankRuns, blanks before the first
// field and after the last are not fields; otherwise an empty record has one empty field.
void SplitFields(std::string_view record, char delimiter, std::vector<FieldSpan>& fields);

// A field's value: blanks around it trimmed, the enclosing quotes dropped and "" read as ".
// `scratch` holds the value when it had doubled quotes.
// `content`, when given, receives where the value's text stands in the field (FieldContent).
std::string_view FieldValue(std::string_view field, std::string& scratch,
                            FieldSpan* content = nullptr);

// The part of a field that a new value replaces: between the quotes of a quoted field,
// otherwise the field without the blanks around it.
FieldSpan FieldContent(std::string_view field);

// Whether a value written into an unquoted field of this delimiter needs quotes.
bool NeedsQuotes(std::string_view value, char delimiter);

// Appends `value` quoted, its quotes doubled.
void AppendQuoted(std::string_view value, std::string& out);

// The end of the last whole record of `text` with its whole line end; 0 when there is none. A
// CR at the very end is not whole: it may be the first half of CR LF.
size_t LastRecordCut(std::string_view text, char delimiter);

}  // namespace kestrome
