// Point files: lines, comma-text items per line, and rows of two values per line.
#include "text/point_file.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "text/point_lines.h"

namespace kestrome {

namespace {

bool IsBlank(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// The bytes that end an unquoted item: blanks and the comma (a NUL is cut off before).
constexpr auto kEndsPlainItem = [] {
    std::array<bool, 256> ends{};
    for (int c = 1; c <= 32; ++c) ends[c] = true;
    ends[','] = true;
    return ends;
}();

std::string_view UpToNul(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\0') return text.substr(0, i);
    return text;
}

// The quoted item starting at text[i] == '"'. Moves i past the closing quote, or to the end
// when there is none; a doubled quote inside stands for one quote.
std::string QuotedItem(std::string_view text, std::size_t& i) {
    std::string item;
    ++i;
    while (i < text.size()) {
        const std::size_t quote = text.find('"', i);
        if (quote == std::string_view::npos) break;
        item.append(text, i, quote - i);
        if (quote + 1 < text.size() && text[quote + 1] == '"') {
            item += '"';
            i = quote + 2;
        } else {
            i = quote + 1;
            return item;
        }
    }
    // No closing quote: the rest of the line is the item.
    if (i < text.size()) item.append(text, i);
    i = text.size();
    return item;
}

// Walks the items of one line in order: onPlain(view) for an unquoted item, onQuoted(text)
// for a quoted one; stops early when either returns false.
template <class OnPlain, class OnQuoted>
void WalkItems(std::string_view line, OnPlain onPlain, OnQuoted onQuoted) {
    line = UpToNul(line);
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n && IsBlank(line[i])) ++i;
    while (i < n) {
        bool more;
        if (line[i] == '"') {
            more = onQuoted(QuotedItem(line, i));
        } else {
            const std::size_t start = i;
            while (i < n && !kEndsPlainItem[static_cast<unsigned char>(line[i])]) ++i;
            more = onPlain(line.substr(start, i - start));
        }
        if (!more) return;
        while (i < n && IsBlank(line[i])) ++i;
        if (i < n && line[i] == ',') {
            ++i;
            while (i < n && IsBlank(line[i])) ++i;
        }
    }
}

}  // namespace

size_t FindLineEnd(std::string_view text, size_t start) {
    // Eight bytes at a time while none is a CR or LF (a word has a byte c where w ^ c*0x01..
    // has a zero byte), then byte by byte.
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    size_t end = start;
    for (; end + 8 <= text.size(); end += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + end, 8);
        if (hasZeroByte(w ^ (kOnes * '\n')) || hasZeroByte(w ^ (kOnes * '\r'))) break;
    }
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    return end;
}

std::vector<std::string> SplitLines(std::string_view text) {
    text = UpToNul(text);
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        lines.emplace_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return lines;
}

void SplitItems(std::string_view line, std::vector<std::string>& items) {
    items.clear();
    WalkItems(
        line,
        [&](std::string_view item) {
            items.emplace_back(item);
            return true;
        },
        [&](std::string&& item) {
            items.push_back(std::move(item));
            return true;
        });
}

size_t SplitItemViews(std::string_view line, std::string_view* items, size_t maxItems,
                      std::string& storage) {
    size_t count = 0;
    if (maxItems == 0) return 0;
    // Unquoted texts go into storage reserved up front, so earlier views stay valid.
    storage.clear();
    WalkItems(
        line,
        [&](std::string_view item) {
            items[count++] = item;
            return count < maxItems;
        },
        [&](std::string&& item) {
            if (storage.capacity() < line.size()) storage.reserve(line.size());
            const std::size_t start = storage.size();
            storage += item;
            items[count++] = std::string_view(storage).substr(start);
            return count < maxItems;
        });
    return count;
}

std::vector<std::string> SplitItems(std::string_view line) {
    std::vector<std::string> items;
    SplitItems(line, items);
    return items;
}

std::vector<PointRow> SplitPointFile(std::string_view text) {
    const PointLines lines(ReadPointText(std::string(text)).Text);
    std::vector<PointRow> rows;
    rows.reserve(lines.size());
    std::string storage;
    lines.ForEachLine(0, lines.size(), [&](std::string_view line) {
        const TwoValues values = FirstTwoItems(line, storage);
        rows.push_back({std::string(values.First), std::string(values.Second)});
    });
    return rows;
}

}  // namespace kestrome
