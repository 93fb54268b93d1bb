/*
 * Finds records and fields as byte offsets into text that it leaves unchanged. RecordEnd gives the
 * end of a record, LineEndLength the step to the next one, SplitFields the spans inside it, and
 * FieldValue the value within a span. The quote handling rests on QuotedEnd, so the record walk
 * and the field split agree on which delimiters and line ends are text. AppendQuoted writes the
 * form that FieldValue reads back.
 */
#include "table/fields.h"

#include <cstring>

#include "text/point_file.h"

namespace kestrome {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsSeparator(char c, char delimiter) {
    return delimiter == kBlankRuns ? IsBlank(c) : c == delimiter;
}

// The index after the closing quote of the quoted field opened at `open`; npos when unclosed.
size_t QuotedEnd(std::string_view text, size_t open) {
    for (size_t i = open + 1;;) {
        const size_t q = text.find('"', i);
        if (q == std::string_view::npos) return q;
        // A doubled quote is text, so the search resumes after the pair. For "a""b" opened at 0,
        // the pair at 2 and 3 is skipped, the quote at 5 closes the field and 6 is returned.
        if (q + 1 < text.size() && text[q + 1] == '"') {
            i = q + 2;
            continue;
        }
        return q + 1;
    }
}

}  // namespace

size_t RecordEnd(std::string_view text, size_t pos, char delimiter, bool& unclosed) {
    unclosed = false;
    if (pos >= text.size()) return text.size();
    // A record without a quote ends at the first line end; only quotes need the field walk.
    const size_t lineEnd = FindLineEnd(text, pos);
    if (!std::memchr(text.data() + pos, '"', lineEnd - pos)) return lineEnd;
    bool fieldStart = true;
    for (size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') return i;
        // A quote after other text in the field, as in 5", is an ordinary character and opens
        // nothing.
        if (fieldStart && c == '"') {
            const size_t end = QuotedEnd(text, i);
            if (end == std::string_view::npos) {
                unclosed = true;
                return text.size();
            }
            // The loop's own ++i then lands on the byte after the closing quote, which may be the
            // line end.
            i = end - 1;
            fieldStart = false;
        } else if (IsSeparator(c, delimiter)) {
            // Tested before IsBlank, so that a tab delimiter starts a new field. Other blanks
            // leave fieldStart as it was, which lets a quote after leading blanks still open a
            // field.
            fieldStart = true;
        } else if (!IsBlank(c)) {
            fieldStart = false;
        }
    }
    return text.size();
}

size_t LineEndLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '\n') return 1;
    if (text[pos] != '\r') return 0;
    return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
}

size_t InnerLineEnds(std::string_view record) {
    // Emptiness is tested first because the data pointer of an empty view may be null, which
    // memchr does not allow.
    if (record.empty() || (!std::memchr(record.data(), '\n', record.size()) &&
                           !std::memchr(record.data(), '\r', record.size())))
        return 0;
    size_t count = 0;
    for (size_t i = 0; i < record.size(); ++i) {
        if (record[i] == '\n') {
            ++count;
        } else if (record[i] == '\r') {
            ++count;
            // CR LF counts once: a record of a, CR LF, b, CR, c has two inner line ends.
            if (i + 1 < record.size() && record[i + 1] == '\n') ++i;
        }
    }
    return count;
}

void SplitFields(std::string_view record, char delimiter, std::vector<FieldSpan>& fields) {
    fields.clear();
    size_t i = 0;
    const size_t n = record.size();
    if (delimiter == kBlankRuns) {
        while (i < n && IsBlank(record[i])) ++i;
        if (i == n) return;
    }
    for (;;) {
        FieldSpan f{i, i};
        size_t j = i;
        // Leading blanks are passed only to look for an opening quote; the span keeps them. A tab
        // that is the delimiter must stop this loop, or empty fields would vanish.
        if (delimiter != kBlankRuns) {
            while (j < n && IsBlank(record[j]) && record[j] != delimiter) ++j;
        }
        if (j < n && record[j] == '"') {
            const size_t end = QuotedEnd(record, j);
            j = end == std::string_view::npos ? n : end;
        }
        while (j < n && !IsSeparator(record[j], delimiter)) ++j;
        f.End = j;
        fields.push_back(f);
        if (j == n) return;
        if (delimiter == kBlankRuns) {
            while (j < n && IsBlank(record[j])) ++j;
            if (j == n) return;
            i = j;
        } else {
            // A delimiter at the very end leaves i == n, and the next round adds an empty field:
            // a, "b,c", gives the spans 0-1, 2-8 and 9-9.
            i = j + 1;
        }
    }
}

// The result is a view into `field` or `scratch`, so it holds only while that storage lives
// unchanged.
std::string_view FieldValue(std::string_view field, std::string& scratch, FieldSpan* content) {
    const FieldSpan c = FieldContent(field);
    if (content) *content = c;
    std::string_view value = field.substr(c.Begin, c.End - c.Begin);
    // FieldContent trims nothing but blanks, so a quote just before the content can only be the
    // opening one.
    const bool quoted = c.Begin > 0 && field[c.Begin - 1] == '"';
    if (!quoted || value.find('"') == std::string_view::npos) return value;
    scratch.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        scratch += value[i];
        if (value[i] == '"' && i + 1 < value.size() && value[i + 1] == '"') ++i;
    }
    return scratch;
}

FieldSpan FieldContent(std::string_view field) {
    size_t b = 0, e = field.size();
    while (b < e && IsBlank(field[b])) ++b;
    while (e > b && IsBlank(field[e - 1])) --e;
    if (b < e && field[b] == '"') {
        const size_t end = QuotedEnd(field, b);
        if (end != std::string_view::npos) return {b + 1, end - 1};
        return {b + 1, field.size()};  // an unclosed quote: the rest is the value
    }
    return {b, e};
}

bool NeedsQuotes(std::string_view value, char delimiter) {
    if (delimiter == kBlankRuns) return false;  // nothing written there holds blanks
    return value.find('"') != std::string_view::npos ||
           value.find(delimiter) != std::string_view::npos;
}

void AppendQuoted(std::string_view value, std::string& out) {
    out += '"';
    for (char c : value) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
}

size_t LastRecordCut(std::string_view text, char delimiter) {
    auto wholeLineEnd = [&](size_t end) {
        // A CR at the very end may be the first half of CR LF.
        const size_t n = LineEndLength(text, end);
        return n == 0 || (n == 1 && text[end] == '\r' && end + 1 == text.size()) ? 0 : end + n;
    };
    if (text.find('"') == std::string_view::npos) {
        for (size_t i = text.size(); i > 0; --i) {
            if (text[i - 1] == '\n' || text[i - 1] == '\r') {
                if (const size_t cut = wholeLineEnd(i - 1)) return cut;
            }
        }
        return 0;
    }
    // Line ends may stand inside quotes, so the walk goes forward and `text` must begin at a
    // record's start. For a, LF, "b, LF, c the second record is unclosed and the cut stays at 2,
    // where a search from the back would give 5.
    size_t cut = 0, pos = 0;
    while (pos < text.size()) {
        bool unclosed = false;
        const size_t end = RecordEnd(text, pos, delimiter, unclosed);
        if (unclosed || end == text.size()) break;
        const size_t next = wholeLineEnd(end);
        if (next == 0) break;
        cut = pos = next;
    }
    return cut;
}

}  // namespace kestrome
