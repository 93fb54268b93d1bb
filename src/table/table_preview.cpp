#include "table/table_preview.h"

#include <algorithm>
#include <charconv>

#include "table/fields.h"
#include "table/table_rows.h"
#include "text/text_encoding.h"

namespace kestrome {
namespace {

// Whether a value holds a number, as a coordinate field of a data row does (angles with their
// marks read as names do not start as numbers do, so they count when angles are read).
bool HoldsNumber(std::string_view value, bool angles) {
    if (value.empty()) return false;
    if (angles) return !ReadsAsName(value, true);
    double x = 0;
    const char* begin = value.data() + (value.front() == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), x);
    return error == std::errc() && end == value.data() + value.size();
}

}  // namespace

TablePreview PreviewTable(std::string_view head, bool whole, const PreviewChoices& choices,
                          size_t maxRows) {
    TablePreview p;
    std::string text;
    const TextEncoding unicode = FileEncoding(head);
    if (unicode != TextEncoding::Utf8) {
        Utf16Decoder decoder(unicode);
        decoder.Decode(head.substr(std::min(head.size(), kUtf16MarkLength)), text);
        if (whole) decoder.Finish(text);
        p.Encoding = p.DetectedEncoding =
            unicode == TextEncoding::Utf16BigEndian ? Charset::Utf16Be : Charset::Utf16Le;
    } else {
        text.assign(head);
        if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        p.DetectedEncoding = DetectCharset(head).value_or(Charset::Utf8);
        p.Encoding = choices.Encoding.value_or(p.DetectedEncoding);
    }
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
        whole = true;
    }
    const Charset working = unicode != TextEncoding::Utf8 ? Charset::Utf8 : p.Encoding;
    p.DetectedDelimiter = DetectDelimiter(text);
    p.Delimiter = choices.Delimiter.value_or(p.DetectedDelimiter);

    // Records up to the last whole one (the block may end inside one).
    std::vector<FieldSpan> spans;
    std::string scratch;
    Recoder toUtf8(working == Charset::Big5 ? Charset::Big5 : Charset::Utf8, Charset::Utf8);
    for (size_t pos = 0; pos < text.size() && p.Rows.size() < maxRows + 1;) {
        bool unclosed = false;
        const size_t end = RecordEnd(text, pos, p.Delimiter, unclosed);
        if ((unclosed || end == text.size()) && !whole) break;
        const std::string_view record = std::string_view(text).substr(pos, end - pos);
        pos = end + LineEndLength(text, end);
        if (record.find_first_not_of(" \t") == std::string_view::npos) continue;
        SplitFields(record, p.Delimiter, spans);
        std::vector<std::string> row;
        bool bad = false;
        for (const FieldSpan& span : spans) {
            const std::string_view value =
                FieldValue(record.substr(span.Begin, span.End - span.Begin), scratch);
            std::string decoded;
            if (!toUtf8.Convert(value, decoded)) {
                bad = true;
                decoded.assign(value);  // shown as it is; the run reports the row
            }
            if (working == Charset::Utf8 && !IsValidUtf8(decoded)) bad = true;
            row.push_back(std::move(decoded));
        }
        p.Columns = std::max(p.Columns, row.size());
        p.Rows.push_back(std::move(row));
        p.Undecodable.push_back(bad);
    }

    // The coordinate columns: the first two that hold numbers in the first row that has two.
    for (size_t r = 0; r < p.Rows.size(); ++r) {
        std::vector<size_t> numeric;
        for (size_t c = 0; c < p.Rows[r].size() && numeric.size() < 2; ++c)
            if (HoldsNumber(p.Rows[r][c], choices.Angles)) numeric.push_back(c);
        if (numeric.size() == 2) {
            p.First = numeric[0];
            p.Second = numeric[1];
            break;
        }
    }
    // A header as table mode decides it for these columns.
    if (!p.Rows.empty() && p.First < p.Rows[0].size() && p.Second < p.Rows[0].size()) {
        const std::string_view coordinates[] = {p.Rows[0][p.First], p.Rows[0][p.Second]};
        p.DetectedHeader = IsHeaderRow(coordinates, choices.Angles);
    }
    p.Header = choices.Header.value_or(p.DetectedHeader);
    if (p.Rows.size() > maxRows + (p.Header ? 1 : 0)) p.Rows.resize(maxRows + (p.Header ? 1 : 0));
    p.Undecodable.resize(p.Rows.size());
    return p;
}

}  // namespace kestrome
