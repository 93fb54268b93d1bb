#include "table/table_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "geodesy/errors.h"
#include "table/fields.h"
#include "text/text_encoding.h"

namespace kestrome {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankRecord(std::string_view record) {
    return std::all_of(record.begin(), record.end(), [](char c) { return c == ' ' || c == '\t'; });
}

bool HasHighBytes(std::string_view text) {
    // Eight bytes at a time, their high bits gathered.
    std::uint64_t bits = 0;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, sizeof w);
        bits |= w;
    }
    for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080) != 0;
}

std::string ColumnName(size_t position) { return "column " + std::to_string(position + 1); }

}  // namespace

// A row's fields and values as read, and its converted point.
struct TableRows::RowParts {
    std::vector<FieldSpan> Fields;
    std::string Quoted[4];
    std::string_view Values[4];  // the coordinates, the height and the zone
    FieldSpan Contents[3];       // the coordinates' and height's texts, which results replace
    bool HasHeight = false;      // the row has the height's field
    size_t Lacking = 0;          // ReadValues' error: the field it lacks
};

struct TableRows::Scratch {
    std::vector<FieldSpan> Fields;
    std::string Quoted[4];
    std::string Utf8[4];
    std::string Record;
    bool Dropped = false;            // the record is a failed row left out
    RowParts Group[kEstimateLanes];  // the rows converted together, and their points
    ConvertedPoint Points[kEstimateLanes];
    std::unique_ptr<Recoder> ToUtf8;  // from Big5, for checking bytes and reading values
    std::unique_ptr<Recoder> ToOutput;
};

TableRows::TableRows(const PointCodec& codec, const TableLayout& layout, Charset working,
                     Charset output, Charset source)
    : codec_(codec), layout_(layout), working_(working), output_(output), source_(source) {}

void TableRows::Convert(std::string_view text, bool headerFirst, ConvertedRows& rows) const {
    Scratch s;
    if (working_ == Charset::Big5)
        s.ToUtf8 = std::make_unique<Recoder>(Charset::Big5, Charset::Utf8);
    if (output_ != working_) s.ToOutput = std::make_unique<Recoder>(working_, output_);

    size_t pos = 0;
    if (text.starts_with(kByteOrderMark)) {
        // Big5 has no byte order mark: written, it would only damage the first field.
        if (output_ != Charset::Big5) {
            s.Record.assign(kByteOrderMark);
            Emit(s.Record, 1, s, rows);
        }
        pos = kByteOrderMark.size();
    }
    bool headerDue = headerFirst;
    size_t line = 1;
    // Rows up to this position go alone: those of a group that did not convert together.
    size_t aloneUntil = codec_.ConvertsInGroups() && !layout_.Zone ? 0 : text.size();
    while (pos < text.size()) {
        if (!headerDue && pos >= aloneUntil && ConvertGroup(text, pos, line, s, rows, aloneUntil))
            continue;
        bool unclosed = false;
        const size_t end = RecordEnd(text, pos, layout_.Delimiter, unclosed);
        const std::string_view record = text.substr(pos, end - pos);
        const size_t lineEnd = LineEndLength(text, end);
        if (IsBlankRecord(record)) {
            s.Record.assign(record);
        } else if (headerDue) {
            headerDue = false;
            s.Record.clear();
            WriteHeader(record, s.Record);
            CheckHeader(record, line, s, rows);
        } else if (unclosed) {
            WriteFailed(record, s);
            rows.Errors.push_back({line,
                                   "a quoted field is not closed before the end of the file",
                                   false,
                                   {{"unclosed-quote", {}}}});
        } else {
            ConvertRow(record, line, s, rows);
        }
        if (!s.Dropped) {
            s.Record.append(text.substr(end, lineEnd));
            Emit(s.Record, line, s, rows);
        }
        s.Dropped = false;
        line += InnerLineEnds(record) + (lineEnd > 0 ? 1 : 0);
        pos = end + lineEnd;
    }
    rows.Lines = line - 1 + (text.empty() || LineEndLength(text, text.size() - 1) > 0 ? 0 : 1);
}

void TableRows::Emit(const std::string& record, size_t line, Scratch& s,
                     ConvertedRows& rows) const {
    std::string& out = rows.Text;
    if (s.ToOutput && s.ToOutput->Convert(record, out)) return;
    // UTF-8 text with characters that Big5 lacks: those become '?', the rest of the row stays.
    if (s.ToOutput && output_ == Charset::Big5 && IsValidUtf8(record))
        return EmitWithoutUnheld(record, line, s, rows);
    // A row that could not be read as its encoding is written as it came: a UTF-16 one through
    // the decoder's kept form of its broken units.
    if (output_ == Charset::Utf16Le || output_ == Charset::Utf16Be) {
        EncodeUtf16(record,
                    output_ == Charset::Utf16Be ? TextEncoding::Utf16BigEndian
                                                : TextEncoding::Utf16LittleEndian,
                    out);
    } else {
        out += record;
    }
}

void TableRows::EmitWithoutUnheld(std::string_view record, size_t line, Scratch& s,
                                  ConvertedRows& rows) const {
    std::string unheld;
    bool several = false;
    for (size_t at = 0; at < record.size();) {
        const auto lead = static_cast<unsigned char>(record[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string_view character = record.substr(at, length);
        at += length;
        if (s.ToOutput->Convert(character, rows.Text)) continue;
        rows.Text += '?';
        // The code point, for characters that do not show.
        unsigned code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3F);
        char number[16];
        std::snprintf(number, sizeof number, "U+%04X", code);
        const std::string named = "'" + std::string(character) + "' (" + number + ")";
        if (unheld.find(named) != std::string::npos) continue;
        several = !unheld.empty();
        unheld += (unheld.empty() ? "" : ", ") + named;
    }
    std::string message = "Big5 cannot hold " + unheld + ": written as '?'; " +
                          "--output-encoding utf-8 keeps " + (several ? "them" : "it");
    const char* key = several ? "big5-cannot-hold-them" : "big5-cannot-hold-it";
    // One message per row: a row that failed says both.
    if (!rows.Errors.empty() && rows.Errors.back().Line == line && !rows.Errors.back().Warning) {
        RowError& failed = rows.Errors.back();
        failed.Message += "; " + message;
        if (!failed.Parts.empty()) failed.Parts.push_back({std::string("then-") + key, {unheld}});
    } else {
        rows.Errors.push_back({line, std::move(message), false, {{key, {unheld}}}});
    }
}

// A failed row as the layout asks: in append mode its new fields are empty.
void TableRows::WriteFailed(std::string_view record, Scratch& s) const {
    const char d = layout_.Delimiter == kBlankRuns ? ' ' : layout_.Delimiter;
    s.Record.clear();
    s.Dropped = layout_.Failed == FailedRows::Drop;
    if (s.Dropped) return;
    if (layout_.Failed == FailedRows::Keep || layout_.Append) {
        s.Record.assign(record);
        if (layout_.Append)
            s.Record.append(2 + (layout_.AppendZone ? 1 : 0) + (codec_.WritesThree() ? 1 : 0), d);
        return;
    }
    // The coordinates' contents emptied, quotes and every other byte kept; between runs of
    // blanks an empty field is written as "" so that it stays a field.
    SplitFields(record, layout_.Delimiter, s.Fields);
    FieldSpan contents[2];
    size_t count = 0;
    for (const size_t p : {layout_.First, layout_.Second}) {
        if (p >= s.Fields.size()) continue;
        const FieldSpan f = s.Fields[p];
        FieldSpan content;
        FieldValue(record.substr(f.Begin, f.End - f.Begin), s.Quoted[0], &content);
        contents[count++] = {f.Begin + content.Begin, f.Begin + content.End};
    }
    if (count == 2 && contents[1].Begin < contents[0].Begin) std::swap(contents[0], contents[1]);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        s.Record.append(record.substr(at, contents[i].Begin - at));
        const bool quoted = contents[i].Begin > 0 && record[contents[i].Begin - 1] == '"';
        if (layout_.Delimiter == kBlankRuns && !quoted) s.Record.append("\"\"");
        at = contents[i].End;
    }
    s.Record.append(record.substr(at));
}

void TableRows::WriteHeader(std::string_view record, std::string& out) const {
    if (!layout_.Append) {
        // Replaced values of the other form (TM2 for longitude/latitude or the reverse, and
        // every change to or from UTM or X, Y, Z) take the names --append gives them; the same
        // form keeps its names.
        if (!codec_.Format().Batch.Transform.HasOuterForm() &&
            codec_.ReadsLongitudeLatitude() != codec_.WritesGrid()) {
            out.assign(record);
            return;
        }
        std::vector<FieldSpan> fields;
        SplitFields(record, layout_.Delimiter, fields);
        struct Rename {
            size_t Field;
            std::string Name;
        };
        std::vector<Rename> renames = {{layout_.First, codec_.FirstName()},
                                       {layout_.Second, codec_.SecondName()}};
        if (codec_.WritesThree() && layout_.Height)
            renames.push_back({*layout_.Height, codec_.ThirdName()});
        std::sort(renames.begin(), renames.end(),
                  [](const Rename& a, const Rename& b) { return a.Field < b.Field; });
        out.clear();
        size_t at = 0;
        for (const Rename& r : renames) {
            if (r.Field >= fields.size()) continue;
            const FieldSpan f = fields[r.Field];
            const FieldSpan content = FieldContent(record.substr(f.Begin, f.End - f.Begin));
            out.append(record.substr(at, f.Begin + content.Begin - at));
            out += r.Name;
            at = f.Begin + content.End;
        }
        out.append(record.substr(at));
        return;
    }
    out.assign(record);
    const char d = layout_.Delimiter == kBlankRuns ? ' ' : layout_.Delimiter;
    out += d;
    out += codec_.FirstName();
    out += d;
    out += codec_.SecondName();
    if (codec_.WritesThree()) {
        out += d;
        out += codec_.ThirdName();
    }
    if (layout_.AppendZone) {
        out += d;
        out += layout_.ZoneName;
    }
}

// A coordinate column whose name says the other datum than FROM: a warning on the header's line.
void TableRows::CheckHeader(std::string_view record, size_t line, Scratch& s,
                            ConvertedRows& rows) const {
    SplitFields(record, layout_.Delimiter, s.Fields);
    for (const size_t p : {layout_.First, layout_.Second}) {
        if (p >= s.Fields.size()) continue;
        const FieldSpan f = s.Fields[p];
        std::string_view name = FieldValue(record.substr(f.Begin, f.End - f.Begin), s.Quoted[0]);
        if (s.ToUtf8 && HasHighBytes(name)) {
            s.Utf8[0].clear();
            if (s.ToUtf8->Convert(name, s.Utf8[0])) name = s.Utf8[0];
        }
        const Datum from = codec_.Format().Batch.Transform.Source();
        const std::string warning = HeaderDatumWarning(name, from);
        if (!warning.empty()) {
            const char* key = from == Datum::Grs67 ? "header-names-twd97" : "header-names-twd67";
            return rows.Errors.push_back(
                {line, "warning: " + warning, true, {{key, {std::string(name)}}}, p + 1});
        }
    }
}

void TableRows::ConvertRow(std::string_view record, size_t line, Scratch& s,
                           ConvertedRows& rows) const {
    auto fail = [&](std::string message, MessageParts parts, size_t column = 0) {
        WriteFailed(record, s);
        rows.Errors.push_back({line, std::move(message), false, std::move(parts), column});
    };
    if (HasHighBytes(record)) {
        if (working_ == Charset::Big5) {
            s.Utf8[0].clear();
            if (!s.ToUtf8->Convert(record, s.Utf8[0]))
                return fail("the line holds bytes that are not valid Big5", {{"not-big5", {}}});
        } else if (!IsValidUtf8(record)) {
            // A UTF-16 unit that is not valid comes decoded as a form UTF-8 does not allow.
            if (source_ != Charset::Utf8)
                return fail("the line holds bytes that are not valid UTF-16", {{"not-utf16", {}}});
            // A Big5 line in a file taken as UTF-8 (by --encoding, or by its earlier lines):
            // only the user can tell which the file is.
            if (!s.ToUtf8) s.ToUtf8 = std::make_unique<Recoder>(Charset::Big5, Charset::Utf8);
            s.Utf8[0].clear();
            if (s.ToUtf8->Convert(record, s.Utf8[0]))
                return fail(
                    "the line holds bytes that are not valid UTF-8 but are valid Big5; if the "
                    "file is Big5, convert it again with --encoding big5",
                    {{"not-utf8-but-big5", {}}});
            return fail("the line holds bytes that are not valid UTF-8", {{"not-utf8", {}}});
        }
    }
    RowParts& r = s.Group[0];
    if (std::string error = ReadValues(record, r); !error.empty()) {
        const std::string column = std::to_string(r.Lacking + 1);
        MessagePart part{"empty-field", {column}};
        if (r.Lacking >= r.Fields.size())
            part = {"missing-field", {std::to_string(r.Fields.size()), column}};
        return fail(std::move(error), {std::move(part)}, r.Lacking + 1);
    }
    std::string_view* values = r.Values;
    for (int i = 0; i < 4; ++i) {
        if (working_ == Charset::Big5 && HasHighBytes(values[i])) {
            s.Utf8[i].clear();
            s.ToUtf8->Convert(values[i], s.Utf8[i]);
            values[i] = s.Utf8[i];
        }
    }
    try {
        codec_.Convert(values[0], values[1], values[2], s.Points[0], values[3]);
    } catch (const Error& e) {
        const int unread = s.Points[0].Unread;
        const std::optional<size_t> positions[4] = {layout_.First, layout_.Second, layout_.Height,
                                                    layout_.Zone};
        const std::optional<size_t> field = unread >= 0 ? positions[unread] : std::nullopt;
        return fail(e.what(), e.Parts(), field ? *field + 1 : 0);
    }
    s.Record.clear();
    FinishRow(record, line, r, s.Points[0], s.Record, rows);
}

// The fields of a row and its values where the layout has them; an error message for a row
// that lacks one, else empty.
std::string TableRows::ReadValues(std::string_view record, RowParts& r) const {
    SplitFields(record, layout_.Delimiter, r.Fields);
    // The coordinates, the height and the zone, each where the layout has it.
    const size_t positions[4] = {layout_.First, layout_.Second,
                                 layout_.Height.value_or(layout_.First),
                                 layout_.Zone.value_or(layout_.First)};
    // An X, Y, Z target written in place needs the field its Z replaces.
    const bool heightNeeded = codec_.WritesThree() && !layout_.Append;
    r.HasHeight = false;
    for (int i = 0; i < 4; ++i) {
        r.Values[i] = {};
        if ((i == 2 && !layout_.Height) || (i == 3 && !layout_.Zone)) continue;
        const size_t p = positions[i];
        if (p >= r.Fields.size()) {
            if (i == 2 && !heightNeeded) continue;  // no height field: height 0
            r.Lacking = p;
            return "the row has " + std::to_string(r.Fields.size()) + " fields; " + ColumnName(p) +
                   " is missing";
        }
        const FieldSpan f = r.Fields[p];
        std::string_view& value = r.Values[i];
        FieldSpan content;
        value = FieldValue(record.substr(f.Begin, f.End - f.Begin), r.Quoted[i], &content);
        if (i < 3) r.Contents[i] = {f.Begin + content.Begin, f.Begin + content.End};
        r.HasHeight = r.HasHeight || i == 2;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        if (value.empty() && i != 2) {
            r.Lacking = p;
            return "no value in " + ColumnName(p);
        }
    }
    return {};
}

// Up to kEstimateLanes rows at `pos` converted together (PointCodec::ConvertGroup) and written,
// `pos` and `line` moved past them: false, with nothing written, unless all are plain rows of
// one line each that read and convert. `aloneUntil` is then the end of the rows looked at.
bool TableRows::ConvertGroup(std::string_view text, size_t& pos, size_t& line, Scratch& s,
                             ConvertedRows& rows, size_t& aloneUntil) const {
    std::string_view records[kEstimateLanes];
    size_t ends[kEstimateLanes], lineEnds[kEstimateLanes];
    size_t at = pos;
    int count = 0;
    for (; count < kEstimateLanes && at < text.size(); ++count) {
        bool unclosed = false;
        ends[count] = RecordEnd(text, at, layout_.Delimiter, unclosed);
        records[count] = text.substr(at, ends[count] - at);
        lineEnds[count] = LineEndLength(text, ends[count]);
        at = ends[count] + lineEnds[count];
        if (unclosed || IsBlankRecord(records[count]) || HasHighBytes(records[count]) ||
            (std::memchr(records[count].data(), '"', records[count].size()) &&
             InnerLineEnds(records[count]) > 0) ||
            !ReadValues(records[count], s.Group[count]).empty())
            break;
    }
    bool converted = false;
    if (count == kEstimateLanes) {
        std::string_view first[kEstimateLanes], second[kEstimateLanes], height[kEstimateLanes];
        for (int i = 0; i < kEstimateLanes; ++i) {
            first[i] = s.Group[i].Values[0];
            second[i] = s.Group[i].Values[1];
            height[i] = s.Group[i].Values[2];
        }
        try {
            converted = codec_.ConvertGroup(first, second, height, s.Points);
        } catch (const Error&) {
        }
    }
    if (!converted) {
        aloneUntil = at;
        return false;
    }
    // Written straight into the text where Emit would only append it.
    const bool direct = !s.ToOutput && output_ != Charset::Utf16Le && output_ != Charset::Utf16Be;
    for (int i = 0; i < kEstimateLanes; ++i) {
        const std::string_view lineEnd = text.substr(ends[i], lineEnds[i]);
        if (direct) {
            FinishRow(records[i], line, s.Group[i], s.Points[i], rows.Text, rows);
            rows.Text.append(lineEnd);
        } else {
            s.Record.clear();
            FinishRow(records[i], line, s.Group[i], s.Points[i], s.Record, rows);
            s.Record.append(lineEnd);
            Emit(s.Record, line, s, rows);
        }
        line += lineEnds[i] > 0 ? 1 : 0;
    }
    pos = at;
    return true;
}

// A converted row: its checks and warning noted, and the row with its results appended to `out`.
void TableRows::FinishRow(std::string_view record, size_t line, const RowParts& row,
                          const ConvertedPoint& point, std::string& out,
                          ConvertedRows& rows) const {
    const char d = layout_.Delimiter == kBlankRuns ? ' ' : layout_.Delimiter;
    rows.Checks.Note(point.Check, line);
    if (rows.KeepPlaces) {
        rows.Places.push_back(static_cast<float>(point.Longitude));
        rows.Places.push_back(static_cast<float>(point.Latitude));
    }
    if (!point.Warning.empty()) rows.Errors.push_back({line, "warning: " + point.Warning, true});

    auto appendValue = [&](const std::string& value, bool insideQuotes) {
        if (insideQuotes) {
            for (char c : value) {
                out += c;
                if (c == '"') out += '"';
            }
        } else if (NeedsQuotes(value, layout_.Delimiter)) {
            AppendQuoted(value, out);
        } else {
            out += value;
        }
    };
    if (layout_.Append) {
        out.append(record);
        out += d;
        appendValue(point.First, false);
        out += d;
        appendValue(point.Second, false);
        if (codec_.WritesThree()) {
            out += d;
            appendValue(point.Third, false);
        }
        if (layout_.AppendZone) {
            out += d;
            if (point.CentralMeridian != 0)
                out += std::to_string(static_cast<int>(point.CentralMeridian));
        }
        return;
    }
    // Replace the two fields' contents (three for X, Y, Z), in the order they stand in the row.
    struct Replacement {
        FieldSpan Content;
        const std::string* Value;
        bool Quoted;
    };
    Replacement r[3];
    const int count = codec_.WritesThree() && row.HasHeight ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        r[i].Content = row.Contents[i];
        r[i].Quoted = r[i].Content.Begin > 0 && record[r[i].Content.Begin - 1] == '"';
        r[i].Value = i == 0 ? &point.First : i == 1 ? &point.Second : &point.Third;
    }
    if (count == 2) {
        if (r[1].Content.Begin < r[0].Content.Begin) std::swap(r[0], r[1]);
    } else {
        std::sort(r, r + count, [](const Replacement& a, const Replacement& b) {
            return a.Content.Begin < b.Content.Begin;
        });
    }
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        const Replacement& x = r[i];
        out.append(record.substr(at, x.Content.Begin - at));
        appendValue(*x.Value, x.Quoted);
        at = x.Content.End;
    }
    out.append(record.substr(at));
}

char DetectDelimiter(std::string_view text) {
    // Each candidate splits the first records (quotes respected, as it would read them); the
    // one under which the most records share one field count of two or more wins, then the one
    // with more fields (a blank-separated file whose notes hold a comma), then the first of tab,
    // semicolon, comma and blanks. A record cut off by the end of the text tells nothing unless
    // it is the only one.
    constexpr size_t kRecords = 64;
    std::vector<FieldSpan> fields;
    char best = kBlankRuns;
    size_t bestRecords = 0, bestFields = 0;
    for (const char candidate : {'\t', ';', ',', kBlankRuns}) {
        std::vector<size_t> counts;
        size_t pos = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
        while (pos < text.size() && counts.size() < kRecords) {
            bool unclosed = false;
            const size_t end = RecordEnd(text, pos, candidate, unclosed);
            const std::string_view record = text.substr(pos, end - pos);
            if (!IsBlankRecord(record) && (end < text.size() || counts.empty())) {
                SplitFields(record, candidate, fields);
                counts.push_back(fields.size());
            }
            pos = end + LineEndLength(text, end);
        }
        std::sort(counts.begin(), counts.end());
        for (size_t i = 0; i < counts.size();) {
            size_t j = i;
            while (j < counts.size() && counts[j] == counts[i]) ++j;
            const size_t records = j - i;
            if (counts[i] >= 2 &&
                (records > bestRecords || (records == bestRecords && counts[i] > bestFields))) {
                best = candidate;
                bestRecords = records;
                bestFields = counts[i];
            }
            i = j;
        }
    }
    return best;
}

std::vector<std::string> FirstRecordValues(std::string_view text, char delimiter, Charset working) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    size_t pos = 0;
    while (pos < text.size()) {
        bool unclosed = false;
        const size_t end = RecordEnd(text, pos, delimiter, unclosed);
        const std::string_view record = text.substr(pos, end - pos);
        if (!IsBlankRecord(record)) {
            std::vector<FieldSpan> fields;
            SplitFields(record, delimiter, fields);
            std::vector<std::string> values;
            std::string scratch;
            std::unique_ptr<Recoder> toUtf8;
            if (working == Charset::Big5)
                toUtf8 = std::make_unique<Recoder>(Charset::Big5, Charset::Utf8);
            for (const FieldSpan& f : fields) {
                const std::string_view v =
                    FieldValue(record.substr(f.Begin, f.End - f.Begin), scratch);
                std::string utf8;
                if (!toUtf8 || !toUtf8->Convert(v, utf8)) utf8.assign(v);
                values.push_back(std::move(utf8));
            }
            return values;
        }
        pos = end + LineEndLength(text, end);
    }
    return {};
}

bool ReadsAsName(std::string_view value, bool angles) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto isLetter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80) != 0;
    };
    if (std::none_of(value.begin(), value.end(), isLetter)) return false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    };
    skipBlanks();
    if (angles && i < value.size() && std::string_view("NSEWnsew").find(value[i]) != value.npos) {
        ++i;
        skipBlanks();
    }
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    if (i < value.size() && value[i] == '.') ++i;
    return i >= value.size() || !isDigit(value[i]);
}

bool IsHeaderRow(std::span<const std::string_view> coordinates, bool angles) {
    return !coordinates.empty() &&
           std::all_of(coordinates.begin(), coordinates.end(),
                       [&](std::string_view v) { return ReadsAsName(v, angles); });
}

bool SameColumnName(std::string_view header, std::string_view name, bool ignoreCase) {
    auto trim = [](std::string_view s) {
        if (s.starts_with(kByteOrderMark)) s.remove_prefix(kByteOrderMark.size());
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '"'))
            s.remove_suffix(1);
        return s;
    };
    header = trim(header);
    name = trim(name);
    if (!ignoreCase) return header == name;
    return std::equal(header.begin(), header.end(), name.begin(), name.end(), [](char a, char b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(a) == lower(b);
    });
}

}  // namespace kestrome
